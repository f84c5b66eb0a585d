#include "platform/scene/controls/TvxStringListBox.h"

TvxStringListBox::TvxStringListBox() { SetItemHeight(19); }

TvxListBoxItem* TvxStringListBox::Add(const QString& text) {
  auto* item = new TvxListBoxItem();
  item->SetText(text);
  item->SetParent(this);
  return item;
}

QString TvxStringListBox::ItemText(int i) const {
  TvxListBoxItem* item = ListItems(i);
  return item ? item->Text() : QString();
}

QStringList TvxStringListBox::Texts() const {
  QStringList out;
  for (int i = 0; i < Count(); ++i) out << ListItems(i)->Text();
  return out;
}

void TvxStringListBox::SetTexts(const QStringList& texts) {
  Clear();
  for (const QString& t : texts) Add(t);
}
