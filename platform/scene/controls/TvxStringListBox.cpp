#include "platform/scene/controls/TvxStringListBox.h"

TvxStringListBox::TvxStringListBox() {
  SetItemHeight(19);
  SetModel([] { return new TvxListBoxItem(); },
           [this](TvxListBoxItem* item, int i) { item->SetText(ItemText(i)); });
}

TvxListBoxItem* TvxStringListBox::Add(const QString& text) {
  FTexts.append(text);
  ModelInserted(int(FTexts.size()) - 1);
  return ListItems(int(FTexts.size()) - 1);
}

QString TvxStringListBox::ItemText(int i) const {
  return i >= 0 && i < FTexts.size() ? FTexts[i] : QString();
}

void TvxStringListBox::SetTexts(const QStringList& texts) {
  FTexts = texts;
  ModelReset(int(FTexts.size()));
}

void TvxStringListBox::Clear() {
  FTexts.clear();
  TvxListBox::Clear();
}
