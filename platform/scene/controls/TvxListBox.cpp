/*
 * Implements the list box by moving items parented to it into an inner column, which is the object
 * that scrolls. The list caches those items in FItems and their row heights in FRows, and rebuilds
 * both lazily when FItemsDirty or FRowsDirty is set. Realign lays out the rows (in model mode,
 * uniform rows plus the items in view), clamps the scroll, places the column and then updates the
 * scroll bar and the selection part. Queries such as Count, ListItems, ItemByPoint and
 * ContentHeight call SyncItems or EnsureLayout first, so they give current answers between
 * realigns. Selection is an item pointer, or in model mode an entry index, and each change fires
 * OnChange.
 */
#include "platform/scene/controls/TvxListBox.h"

#include "platform/scene/SceneFire.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/controls/ControlTypes.h"
#include "platform/scene/controls/TvxListColumn.h"
#include "platform/scene/controls/TvxScrollBar.h"

#include "platform/scene/controls/StyleKit.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

TvxListBox::TvxListBox() {
  vgRegisterControlStyles();
  SetSize(120, 120);
  SetClipChildren(true);
  SetCanFocus(true);
  // The column is created for this list and made its child; items end up inside it, and scrolling
  // moves only the column.
  FColumn = new TvxListColumn(this);
  FColumn->SetParent(this);
  FVScroll = new TvxScrollBar();
  FVScroll->SetVisible(false);
  FVScroll->SetHoverWithParent(true);  // over the bar the pointer is still over the list
  FVScroll->SetParent(this);
  // The bar's value becomes the scroll offset; SetScrollPosition clamps it and returns on an
  // unchanged value, so UpdateScrollBar writing the value back ends there.
  FVScroll->OnChange = [this](TvxObject*) { SetScrollPosition(FVScroll->Value()); };
}

TvxListBox::~TvxListBox() {
  // The rows go with the base; they must not call back into this list meanwhile.
  FAdopting = true;
  FColumn->Orphan();
  // Emptied so no pointer to a row freed with the base remains cached.
  FItems.clear();
}

// --- items ---

void TvxListBox::ChildrenChanged() {
  TvxVisualObject::ChildrenChanged();
  // Skipped while adopting, because the reparenting below changes the children again, and before
  // the column exists.
  if (FAdopting || !FColumn) return;
  // Items parented to the list box move into the column, in the order they came.
  FAdopting = true;
  // A copy, because SetParent removes each item from ChildList during the loop.
  std::vector<TvxObject*> kids = ChildList();
  for (TvxObject* c : kids)
    if (auto* item = dynamic_cast<TvxListBoxItem*>(c)) item->SetParent(FColumn);
  FAdopting = false;
}

// Keeps FItems in step with the column's children. With FItems [a, b] and the column now [a, b,
// c], c is appended directly; any other change, such as a removal giving [a, c], marks the list
// for a full rescan.
void TvxListBox::ColumnChanged() {
  if (HasModel()) return;  // the list makes and places its items itself
  const auto& kids = FColumn->ChildList();
  // Appending one item is the common case: keep the list without a rescan.
  if (!FItemsDirty && kids.size() == FItems.size() + 1 &&
      (FItems.empty() || kids[kids.size() - 2] == FItems.back())) {
    // A non-item child at the end falls back to a rescan, which skips it.
    if (auto* item = dynamic_cast<TvxListBoxItem*>(kids.back())) FItems.push_back(item);
    else FItemsDirty = true;
  } else {
    FItemsDirty = true;
  }
  // Row heights and positions must be computed again for the new set of items.
  FRowsDirty = true;
  NeedRealign();
  Changed();
}

// Const because the const queries call it; FItems and FItemsDirty are mutable. It rebuilds the
// list in column order and leaves out children that are not items.
void TvxListBox::SyncItems() const {
  if (!FItemsDirty) return;
  FItemsDirty = false;
  FItems.clear();
  for (TvxObject* c : FColumn->ChildList())
    if (auto* item = dynamic_cast<TvxListBoxItem*>(c)) FItems.push_back(item);
}

int TvxListBox::Count() const {
  if (HasModel()) return FModelCount;
  SyncItems();
  return int(FItems.size());
}

// In model mode only entries that currently have an item in FShown return one; EnsureLayout first
// runs ShowRows for the current scroll.
TvxListBoxItem* TvxListBox::ListItems(int i) const {
  if (HasModel()) {
    if (i < 0 || i >= FModelCount) return nullptr;
    EnsureLayout();
    return ShownItem(i);
  }
  SyncItems();
  return i >= 0 && i < int(FItems.size()) ? FItems[size_t(i)] : nullptr;
}

int TvxListBox::IndexOf(const TvxListBoxItem* item) const {
  if (!item) return -1;
  if (HasModel()) {
    // Spare items carry index -1, and an item must also be in FShown to count as part of the list.
    if (item->FModelIndex < 0) return -1;
    return std::find(FShown.begin(), FShown.end(), item) == FShown.end() ? -1 : item->FModelIndex;
  }
  SyncItems();
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TvxListBox::Clear() {
  if (HasModel()) {
    ModelReset(0);
    return;
  }
  // The selection is cleared first, so OnChange fires while the items still exist.
  SetSelected(nullptr);
  FColumn->DeleteChildren();
  // The list is emptied here directly, so no rescan is needed.
  FItems.clear();
  FItemsDirty = false;
  FScroll = 0;
  FRowsDirty = true;
  NeedRealign();
  Changed();
}

void TvxListBox::ItemResized(TvxListBoxItem*) {
  // Ignored during layout, because Realign's own SetHeight and SetBounds calls resize items; in
  // model mode every row has the same height anyway.
  if (FLayingOut || HasModel()) return;
  FRowsDirty = true;
  NeedRealign();
}

// --- layout ---

QRectF TvxListBox::ViewRect() const {
  QRectF r = ContentRect();
  // The style root's padding, read in ApplyStyleLookup, insets the content rect.
  return r.adjusted(FMargins.Left, FMargins.Top, -FMargins.Right, -FMargins.Bottom);
}

float TvxListBox::ScrollBarThickness() const { return FSmallScrollBars ? 5 : 10; }

float TvxListBox::ContentHeight() const {
  EnsureLayout();
  return float(FRows.total());
}

// A negative height, left when the margins exceed the size, counts as 0.
float TvxListBox::ViewHeight() const { return float(std::max(0.0, ViewRect().height())); }

void TvxListBox::EnsureLayout() const {
  // Const queries may force a layout, so they cast away const to run Realign.
  if (FRowsDirty || FItemsDirty) const_cast<TvxListBox*>(this)->Realign();
}

void TvxListBox::Realign() {
  TvxVisualObject::Realign();  // the style tree
  if (HasModel()) {
    FRows.setUniform(FModelCount, ModelRowHeight());
    const QRectF view = ViewRect();
    // The bar is shown only when the rows overflow the view by more than half a pixel; for
    // example, 10 rows of 19 (190) in a 180 high view get a bar, and the rows become 10 narrower
    // (5 with small bars).
    const bool needBar = FRows.total() > view.height() + 0.5;
    const float width = float(view.width()) - (needBar ? ScrollBarThickness() : 0);
    // Cleared before UpdateSelectionPart, which hides the selection while rows are dirty.
    FRowsDirty = false;
    FScroll = float(ClampScroll(FScroll, FRows.total(), view.height()));
    // The column starts at the view top minus the scroll and is as tall as all rows, so its
    // clipped window is the visible part.
    FColumn->SetBounds(float(view.left()), float(view.top()) - FScroll, width,
                       float(FRows.total()));
    ShowRows();
    UpdateScrollBar();
    UpdateSelectionPart();
    return;
  }
  SyncItems();
  // Keeps ItemResized from dirtying the rows again while this loop resizes items.
  FLayingOut = true;
  if (FRowsDirty) {
    FRows.clear();
    for (TvxListBoxItem* item : FItems) {
      if (FItemHeight > 0 && item->Height() != FItemHeight) item->SetHeight(FItemHeight);
      // Hidden items keep their place in the list but take no height.
      FRows.append(item->Visible() ? item->Height() : 0);
    }
  }
  const QRectF view = ViewRect();
  const bool needBar = FRows.total() > view.height() + 0.5;
  const float width = float(view.width()) - (needBar ? ScrollBarThickness() : 0);
  // Rows are placed once per change; scrolling moves only the column.
  if (FRowsDirty || FColumn->Width() != width) {
    for (int i = 0; i < int(FItems.size()); ++i) {
      TvxListBoxItem* item = FItems[size_t(i)];
      item->SetBounds(0, float(FRows.top(i)), width, item->Height());
    }
  }
  FRowsDirty = false;
  // Clamped again, since the content or the view may have shrunk below the old offset.
  FScroll = float(ClampScroll(FScroll, FRows.total(), view.height()));
  FColumn->SetBounds(float(view.left()), float(view.top()) - FScroll, width, float(FRows.total()));
  FLayingOut = false;
  UpdateScrollBar();
  UpdateSelectionPart();
}

void TvxListBox::Resized() {
  TvxVisualObject::Resized();
  // A new size can change the width and whether the bar is needed, so rows are placed again.
  FRowsDirty = true;
  NeedRealign();
}

void TvxListBox::UpdateScrollBar() {
  const QRectF view = ViewRect();
  const bool need = FRows.total() > view.height() + 0.5;
  const QString style = ScrollBarStyle();
  // The style is set again only when its name differs.
  if (FVScroll->Resource() != style) FVScroll->SetResource(style);
  FVScroll->SetVisible(need);
  if (!need) return;
  const float t = ScrollBarThickness();
  FVScroll->SetBounds(float(view.right()) - t, float(view.top()), t, float(view.height()));
  // One small step is the average row height: 190 over 10 rows gives 19, and 19 is also used when
  // there are no rows.
  FVScroll->SetSmallChange(FRows.count() == 0 ? 19 : float(FRows.total() / FRows.count()));
  FVScroll->SetRange(0, float(FRows.total()), float(view.height()));
  FVScroll->SetValue(FScroll);
}

QString TvxListBox::ScrollBarStyle() const {
  return FSmallScrollBars ? FVSmallScrollStyle : FVScrollStyle;
}

void TvxListBox::SetScrollPosition(float y) {
  EnsureLayout();
  const QRectF view = ViewRect();
  // Out-of-range values are clamped, and an equal result returns early without notifying.
  y = float(ClampScroll(y, FRows.total(), view.height()));
  if (y == FScroll) return;
  FScroll = y;
  FColumn->SetPositionY(float(view.top()) - FScroll);
  // In model mode other entries come into view, so their items are made or reused.
  if (HasModel()) ShowRows();
  if (FVScroll->Visible()) FVScroll->SetValue(FScroll);
  UpdateSelectionPart();
  Changed();
}

void TvxListBox::ScrollInView(TvxListBoxItem* item) { ScrollIndexInView(IndexOf(item)); }

void TvxListBox::ScrollIndexInView(int i) {
  if (i < 0 || i >= Count()) return;
  EnsureLayout();
  // ScrollToShow receives the current offset, the view height and the row's top and bottom, and
  // its result goes through SetScrollPosition's clamping.
  SetScrollPosition(float(ScrollToShow(FScroll, ViewRect().height(), FRows.top(i), FRows.bottom(i))));
}

TvxListBoxItem* TvxListBox::ItemByPoint(float X, float Y) const {
  EnsureLayout();
  const QRectF view = ViewRect();
  // The scroll bar's strip on the right is not part of any row.
  float right = float(view.right()) - (FVScroll->Visible() ? ScrollBarThickness() : 0);
  if (X < view.left() || X >= right || Y < view.top() || Y >= view.bottom()) return nullptr;
  // The point becomes a content y by adding the scroll: with a view top of 2, Y 40 and scroll 19,
  // y is 57, which is row 2 for 19 high rows.
  int i = FRows.rowAt(Y - view.top() + FScroll);
  if (HasModel()) return ShownItem(i);
  return i >= 0 ? FItems[size_t(i)] : nullptr;
}

// --- selection ---

TvxListBoxItem* TvxListBox::Selected() const {
  // In model mode selection is an entry index, so the selected entry may have no item while
  // scrolled away.
  return HasModel() ? ShownItem(FSelIndex) : FSelected.get();
}

int TvxListBox::ItemIndex() const { return HasModel() ? FSelIndex : IndexOf(Selected()); }

void TvxListBox::SetItemIndex(int i) {
  // Out-of-range indexes clear the selection; in item mode ListItems returns nullptr for them.
  if (HasModel())
    SelectIndex(i >= 0 && i < FModelCount ? i : -1);
  else
    SetSelected(ListItems(i));
}

void TvxListBox::SelectIndex(int i) {
  if (i == FSelIndex) return;
  TvxListBoxItem* old = ShownItem(FSelIndex);
  FSelIndex = i;
  // The old item is deselected only after FSelIndex changes, so the stored index never points at a
  // deselected row.
  if (old) old->SetSelectedState(false);
  if (TvxListBoxItem* item = ShownItem(i)) item->SetSelectedState(true);
  UpdateSelectionPart();
  Changed();
  vgFire(OnChange, this);
}

void TvxListBox::SetSelected(TvxListBoxItem* item) {
  // Items of another list are ignored; nullptr clears the selection.
  if (item && item->ListBox() != this) return;
  if (HasModel()) {
    const int i = IndexOf(item);
    // A spare item, or one that is not shown, cannot be selected through a pointer.
    if (item && i < 0) return;
    SelectIndex(i);
    return;
  }
  TvxListBoxItem* old = FSelected.get();
  if (old == item) return;
  FSelected = TvxWeak<TvxListBoxItem>(item);
  if (old) old->SetSelectedState(false);
  if (item) item->SetSelectedState(true);
  UpdateSelectionPart();
  Changed();
  vgFire(OnChange, this);
}

// Places the style's selection part over the selected row in view coordinates, clipped to the view
// and excluding the scroll bar. For example, a row at 38, 19 high, with scroll 30 and view top 0
// gives y 8, height 19.
void TvxListBox::UpdateSelectionPart() {
  if (!FSelectionPart) return;
  // FRows may not match the items while dirty, so the part stays hidden until the next Realign.
  int i = !FRowsDirty ? ItemIndex() : -1;
  if (i < 0 || i >= FRows.count()) {
    FSelectionPart->SetVisible(false);
    return;
  }
  const QRectF view = ViewRect();
  float w = float(view.width()) - (FVScroll->Visible() ? ScrollBarThickness() : 0);
  QRectF r(view.left(), view.top() + FRows.top(i) - FScroll, w, FRows.bottom(i) - FRows.top(i));
  r = r.intersected(view);
  FSelectionPart->SetVisible(!r.isEmpty());
  if (!r.isEmpty())
    FSelectionPart->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
}

// --- settings ---

void TvxListBox::SetItemHeight(float h) {
  if (FItemHeight == h) return;
  FItemHeight = h;
  FRowsDirty = true;
  NeedRealign();
}

void TvxListBox::SetUseSmallScrollBars(bool s) {
  if (FSmallScrollBars == s) return;
  FSmallScrollBars = s;
  // The bar's thickness changes the row width.
  FRowsDirty = true;
  NeedRealign();
}

void TvxListBox::SetFont(const TvxFont& f) {
  FFont = f;
  // Text rows read the list's font while painting, so repainting applies the change.
  Changed();
}

void TvxListBox::SetFontColor(TAlphaColor c) {
  FFontColor = c;
  Changed();
}

void TvxListBox::SetTextAlign(TvxTextAlign a) {
  FTextAlign = a;
  Changed();
}

// --- style ---

void TvxListBox::ApplyStyleLookup() {
  // The style is laid out first so its root's padding is up to date.
  stylekit::LayoutNow(StyleRoot());
  if (TvxVisualObject* root = StyleRoot()) FMargins = root->Padding();
  FSelectionPart = FindStyleResource<TvxVisualObject>(QStringLiteral("selection"));
  // The list places the part itself, so the style's alignment must not move it.
  if (FSelectionPart) FSelectionPart->SetAlign(vaNone);
  // The scroll bars' looks are named by placeholders in the style.
  auto styleOf = [this](const char* part) {
    auto* o = FindStyleResource<TvxVisualObject>(QLatin1String(part));
    return o ? o->Resource() : QString();
  };
  FVScrollStyle = styleOf("vscrollbar");
  FVSmallScrollStyle = styleOf("vsmallscrollbar");
  // Without a small style, the small setting uses the normal bar style.
  if (FVSmallScrollStyle.isEmpty()) FVSmallScrollStyle = FVScrollStyle;
  FRowsDirty = true;
  Realign();
}

void TvxListBox::FreeStyle() {
  // These point into the style tree being freed.
  FSelectionPart = nullptr;
  FMargins = TvxBounds{};
}

void TvxListBox::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  // A style draws the selection through its selection part; only the plain look paints a band.
  if (StyleRoot()) return;
  // Plain look without a style: the selection band only.
  int i = ItemIndex();
  if (i < 0 || FRowsDirty) return;
  const QRectF view = ViewRect();
  Canvas.fillRect(QRectF(view.left(), view.top() + FRows.top(i) - FScroll, view.width(),
                         FRows.bottom(i) - FRows.top(i)).intersected(view),
                  QColor(0x33, 0x99, 0xFF, 0x60));
}

// --- input ---

void TvxListBox::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Only a press on a row changes the selection; a press elsewhere keeps it.
  if (TvxListBoxItem* item = ItemByPoint(X, Y)) SetSelected(item);
}

void TvxListBox::MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) {
  // Tracking selects the item under the pointer on every move, whether or not a button is pressed.
  if (FMouseTracking)
    if (TvxListBoxItem* item = ItemByPoint(X, Y)) SetSelected(item);
  TvxVisualObject::MouseMove(Shift, X, Y, Dx, Dy);
}

void TvxListBox::MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled) {
  TvxVisualObject::MouseWheel(Shift, WheelDelta, Handled);
  if (Handled) return;
  EnsureLayout();
  // A notch moves one tall row, or three short ones.
  double avg = FRows.count() == 0 ? 19 : FRows.total() / double(FRows.count());
  // With an average row height of 19 a notch moves 57; with 40 it moves 40. A positive WheelDelta
  // scrolls up.
  double step = avg >= 30 ? avg : 3 * avg;
  SetScrollPosition(FScroll - float(step * WheelDelta / 120.0));
  Handled = true;
}

void TvxListBox::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
  TvxVisualObject::KeyDown(Key, KeyChar, Shift);
  int n = Count();
  if (n == 0) return;
  int i = ItemIndex();
  // A page is as many rows as fit by average height: a 180 high view with 190 over 10 rows gives
  // 9.
  int page = std::max(1, int(ViewHeight() / std::max(1.0f, ContentHeight() / n)));
  int to = i;
  switch (Key) {
    // With nothing selected i is -1, so Up and Down both go to row 0.
    case vk::Up: to = std::max(0, i - 1); break;
    case vk::Down: to = std::min(n - 1, i + 1); break;
    case vk::Home: to = 0; break;
    case vk::End: to = n - 1; break;
    case vk::Prior: to = std::max(0, i - page); break;
    case vk::Next: to = std::min(n - 1, i + page); break;
    default: return;
  }
  SetItemIndex(to);
  ScrollIndexInView(to);
  // Zero marks the key as handled.
  Key = 0;
}

bool TvxListBox::GetFloatProperty(const QString& path, float& value) const {
  // Exposes the scroll offset through property paths; setting it goes through the same clamping.
  if (SamePath(path, "ScrollPosition")) {
    value = FScroll;
    return true;
  }
  return TvxVisualObject::GetFloatProperty(path, value);
}

bool TvxListBox::SetFloatProperty(const QString& path, float value) {
  if (SamePath(path, "ScrollPosition")) {
    SetScrollPosition(value);
    return true;
  }
  return TvxVisualObject::SetFloatProperty(path, value);
}
