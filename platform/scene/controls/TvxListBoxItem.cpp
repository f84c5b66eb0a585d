/*
 * A row stores its text and selection flag, and finds its list by walking up its parents, since it
 * lives in the list's inner column. Index, selection and resize changes go through that list, so
 * the list keeps one selected row and up-to-date row heights. Painting draws the text with the
 * list's font, colour and alignment, or defaults outside a list.
 */
#include "platform/scene/controls/TvxListBoxItem.h"

#include "platform/scene/controls/TvxListBox.h"

#include <QPainter>

TvxListBoxItem::TvxListBoxItem() {
  // 19 matches the list's fallback row height.
  SetHeight(19);
  // Rows of texts take no mouse; the list box finds the row under the point itself.
  SetHitTest(false);
}

void TvxListBoxItem::SetText(const QString& t) {
  if (FText == t) return;
  FText = t;
  Changed();
}

TvxListBox* TvxListBoxItem::ListBox() const {
  // The direct parent is the column, so the search continues upwards.
  for (TvxObject* p = Parent(); p; p = p->Parent())
    if (auto* lb = dynamic_cast<TvxListBox*>(p)) return lb;
  return nullptr;
}

int TvxListBoxItem::ItemIndex() const {
  TvxListBox* lb = ListBox();
  return lb ? lb->IndexOf(this) : -1;
}

void TvxListBoxItem::SetIsSelected(bool s) {
  TvxListBox* lb = ListBox();
  if (!lb) {
    SetSelectedState(s);
    return;
  }
  // Goes through the list, which deselects the previous item and fires OnChange.
  if (s) lb->SetSelected(this);
  else if (lb->Selected() == this) lb->SetSelected(nullptr);
}

// Only sets the flag; the list calls it to keep one row selected.
void TvxListBoxItem::SetSelectedState(bool s) {
  if (FIsSelected == s) return;
  FIsSelected = s;
  Changed();
  StateChanged(QStringLiteral("IsSelected"));
}

bool TvxListBoxItem::GetStateProperty(const QString& name, bool& value) const {
  // The state name is matched regardless of case.
  if (name.compare(QLatin1String("IsSelected"), Qt::CaseInsensitive) == 0) {
    value = FIsSelected;
    return true;
  }
  return TvxVisualObject::GetStateProperty(name, value);
}

void TvxListBoxItem::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  if (FText.isEmpty()) return;
  TvxListBox* lb = ListBox();
  TvxFont font = lb ? lb->Font() : TvxFont{};
  TAlphaColor color = lb ? lb->FontColor() : vcBlack;
  TvxTextAlign align = lb ? lb->TextAlign() : vgTextAlignNear;
  // The text is inset 3 on each side and centred vertically.
  vgDrawText(Canvas, ContentRect().adjusted(3, 0, -3, 0), FText, font, color, align,
             vgTextAlignCenter, false);
}

void TvxListBoxItem::Resized() {
  TvxVisualObject::Resized();
  // The list then lays out its rows again, unless it is already doing so.
  if (TvxListBox* lb = ListBox()) lb->ItemResized(this);
}
