// The list box's model mode: items only for the rows in view, reused as it scrolls.
#include "platform/scene/controls/TvxListBox.h"

#include "platform/scene/SceneFire.h"
#include "platform/scene/controls/TvxListColumn.h"

#include <algorithm>

namespace {
// If the view shows rows 10 to 19, items are kept for rows 7 to 22.
constexpr int kRowMargin = 3;  // items kept past each edge of the view
}

void TvxListBox::SetModel(TRowMaker make, TRowBinder bind, int count) {
  // Runs while HasModel is still false, so it frees the plain items.
  Clear();
  FMake = std::move(make);
  FBind = std::move(bind);
  // Forces the row height to be measured again with the new maker.
  FModelRowHeight = 0;
  ModelReset(count);
}

float TvxListBox::ModelRowHeight() {
  if (FItemHeight > 0) return FItemHeight;
  // Measured once from a made (or reused) item; a zero height falls back to 19, and the item is
  // then kept as a spare.
  if (FModelRowHeight <= 0) {
    TvxListBoxItem* item = TakeRow();
    FModelRowHeight = item->Height() > 0 ? item->Height() : 19;
    ReleaseRow(item);
  }
  return FModelRowHeight;
}

TvxListBoxItem* TvxListBox::TakeRow() {
  TvxListBoxItem* item = nullptr;
  if (!FSpare.empty()) {
    item = FSpare.back();
    FSpare.pop_back();
  } else {
    item = FMake();
    // New items go into the column; reused ones are already there.
    item->SetParent(FColumn);
  }
  item->SetVisible(true);
  return item;
}

void TvxListBox::ReleaseRow(TvxListBoxItem* item) {
  // Unbound and hidden, so ShownItem and IndexOf no longer find it.
  item->FModelIndex = -1;
  item->FModelStale = false;
  item->SetVisible(false);
  FSpare.push_back(item);
}

TvxListBoxItem* TvxListBox::ShownItem(int i) const {
  if (i < 0) return nullptr;
  // A linear search, since FShown holds only the rows in view plus the margin.
  for (TvxListBoxItem* item : FShown)
    if (item->FModelIndex == i) return item;
  return nullptr;
}

int TvxListBox::ItemsMade() const {
  if (HasModel()) return int(FShown.size() + FSpare.size());
  return Count();
}

void TvxListBox::ModelLayoutChanged() {
  FRowsDirty = true;
  NeedRealign();
  Changed();
}

void TvxListBox::ModelReset(int count) {
  if (!HasModel()) return;
  // Items are kept as spares for reuse, not freed.
  for (TvxListBoxItem* item : FShown) ReleaseRow(item);
  FShown.clear();
  FModelCount = std::max(0, count);
  FScroll = 0;
  SelectIndex(-1);
  ModelLayoutChanged();
}

void TvxListBox::ModelInserted(int at, int n) {
  if (!HasModel() || n <= 0) return;
  at = std::clamp(at, 0, FModelCount);
  for (TvxListBoxItem* item : FShown)
    if (item->FModelIndex >= at) {
      item->FModelIndex += n;
      item->FModelStale = true;
    }
  const double h = ModelRowHeight();
  // Keeps the same entries in view: with height 19 and scroll 95, inserting 2 at index 3 (57 ≤ 95)
  // gives 133. At scroll 0 the new rows show instead.
  if (FScroll > 0 && at * h <= FScroll) FScroll += float(n * h);
  FModelCount += n;
  if (FSelIndex >= at) FSelIndex += n;
  ModelLayoutChanged();
}

void TvxListBox::ModelRemoved(int at, int n) {
  if (!HasModel() || at < 0 || at >= FModelCount || n <= 0) return;
  // Removal is cut off at the end; 5 from index 8 of 10 removes 2.
  n = std::min(n, FModelCount - at);
  std::vector<TvxListBoxItem*> kept;
  for (TvxListBoxItem* item : FShown) {
    if (item->FModelIndex >= at + n) {
      item->FModelIndex -= n;
      item->FModelStale = true;
    } else if (item->FModelIndex >= at) {
      ReleaseRow(item);
      continue;
    }
    kept.push_back(item);
  }
  FShown.swap(kept);
  const double h = ModelRowHeight();
  // The scroll shifts only when the whole range lies above it: at 2, n 3, height 19 and scroll
  // 100, 95 ≤ 100 gives 43.
  if ((at + n) * h <= FScroll) FScroll -= float(n * h);
  FModelCount -= n;
  if (FSelIndex >= at + n)
    FSelIndex -= n;
  else if (FSelIndex >= at)
    SelectIndex(-1);
  ModelLayoutChanged();
}

void TvxListBox::ModelChanged(int at, int n) {
  if (!HasModel()) return;
  bool any = false;
  for (TvxListBoxItem* item : FShown)
    if (item->FModelIndex >= at && item->FModelIndex < at + n) {
      FBind(item, item->FModelIndex);
      item->FModelStale = false;
      any = true;
    }
  if (any) Changed();
}

// Items already showing an entry in range keep their slot, and duplicates or out-of-range items
// are released. Empty slots take a row; fresh or stale items are bound again, then every item's
// selection and position are refreshed.
void TvxListBox::ShowRows() {
  const double h = FRows.uniformHeight();
  int first = 0, last = 0;
  if (FModelCount > 0 && h > 0) {
    const QRectF view = ViewRect();
    FRows.visibleRange(FScroll, view.height(), &first, &last);
    first = std::max(0, first - kRowMargin);
    last = std::min(FModelCount, last + kRowMargin);
  }
  // With no entries, first and last stay 0, so all items become spares.
  std::vector<TvxListBoxItem*> place(size_t(last - first), nullptr);
  for (TvxListBoxItem* item : FShown) {
    const int i = item->FModelIndex;
    if (i >= first && i < last && !place[size_t(i - first)])
      place[size_t(i - first)] = item;
    else
      ReleaseRow(item);
  }
  FShown.clear();
  const float width = FColumn->Width();
  // Keeps item resizes from this loop out of ItemResized.
  FLayingOut = true;
  for (int i = first; i < last; ++i) {
    TvxListBoxItem*& item = place[size_t(i - first)];
    const bool fresh = !item;
    if (fresh) item = TakeRow();
    if (fresh || item->FModelStale) {
      item->FModelIndex = i;
      item->FModelStale = false;
      FBind(item, i);
    }
    item->SetSelectedState(i == FSelIndex);
    item->SetBounds(0, float(FRows.top(i)), width, float(h));
    FShown.push_back(item);
  }
  FLayingOut = false;
}

