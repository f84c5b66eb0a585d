/*
 * Serves the list box's row model from texts held either as a QStringList or as a count with a
 * callback; which one is used depends on whether FText is set. The binder passes ItemText into
 * each item the list makes, and Add, SetTexts and Clear report inserted or reset rows to the base
 * list.
 */
#include "platform/scene/controls/TvxStringListBox.h"

#include <algorithm>

TvxStringListBox::TvxStringListBox() {
  SetItemHeight(19);
  SetModel([] { return new TvxListBoxItem(); },
           [this](TvxListBoxItem* item, int i) { item->SetText(ItemText(i)); });
}

TvxListBoxItem* TvxStringListBox::Add(const QString& text) {
  // From a callback, the texts are first copied out so the new one is appended after them.
  if (FText) {
    FTexts = Texts();
    FText = nullptr;
  }
  FTexts.append(text);
  ModelInserted(int(FTexts.size()) - 1);
  return ListItems(int(FTexts.size()) - 1);
}

QString TvxStringListBox::ItemText(int i) const {
  if (FText) return i >= 0 && i < FTextCount ? FText(i) : QString();
  return i >= 0 && i < FTexts.size() ? FTexts[i] : QString();
}

QStringList TvxStringListBox::Texts() const {
  if (!FText) return FTexts;
  QStringList texts;
  texts.reserve(FTextCount);
  for (int i = 0; i < FTextCount; ++i) texts << FText(i);
  return texts;
}

void TvxStringListBox::SetTexts(const QStringList& texts) {
  FText = nullptr;
  FTexts = texts;
  ModelReset(int(FTexts.size()));
}

void TvxStringListBox::SetTexts(int count, std::function<QString(int)> text) {
  FTexts.clear();
  FText = std::move(text);
  // No callback counts as no texts, and a negative count counts as 0.
  FTextCount = FText ? std::max(count, 0) : 0;
  ModelReset(FTextCount);
}

void TvxStringListBox::Clear() {
  FText = nullptr;
  FTexts.clear();
  TvxListBox::Clear();
}
