// The inner column of a list box that holds its rows; it moves up and down as the list
// scrolls. Internal to the list box.
#pragma once
#include "platform/scene/TvxLayout.h"
#include "platform/scene/controls/TvxListBox.h"

class TvxListColumn : public TvxLayout {
 public:
  explicit TvxListColumn(TvxListBox* owner) : FOwner(owner) {}
  void Realign() override {}  // the list box places the rows
  void Orphan() { FOwner = nullptr; }

  // Only the rows inside the visible band are painted and hit.
  void PaintChildren(QPainter& Canvas, const QRectF& AVisible) override {
    if (FOwner && FOwner->HasModel()) {
      for (TvxListBoxItem* item : FOwner->FShown)
        if (item->Position().Y < AVisible.bottom() &&
            item->Position().Y + item->Height() > AVisible.top())
          PaintChild(Canvas, item, AVisible);
      return;
    }
    int first = 0, last = 0;
    if (!RowRange(AVisible.top(), AVisible.height(), &first, &last)) {
      TvxLayout::PaintChildren(Canvas, AVisible);
      return;
    }
    for (int i = first; i < last; ++i) PaintChild(Canvas, FOwner->FItems[size_t(i)], AVisible);
  }

  TvxVisualObject* ObjectAtPoint(const QPointF& local) override {
    if (FOwner && FOwner->HasModel()) {
      if (!Visible() || FOwner->FRowsDirty) return nullptr;
      TvxListBoxItem* item = FOwner->ShownItem(FOwner->FRows.rowAt(local.y()));
      if (!item || !item->Visible()) return nullptr;
      return item->ObjectAtPoint(local - QPointF(item->Position().X, item->Position().Y));
    }
    int first = 0, last = 0;
    if (!Visible() || !RowRange(local.y(), 0, &first, &last)) return TvxLayout::ObjectAtPoint(local);
    const int row = FOwner->FRows.rowAt(local.y());
    if (row < 0) return nullptr;
    TvxListBoxItem* item = FOwner->FItems[size_t(row)];
    if (!item->Visible()) return nullptr;
    return item->ObjectAtPoint(local - QPointF(item->Position().X, item->Position().Y));
  }

 protected:
  void ChildrenChanged() override {
    if (FOwner) FOwner->ColumnChanged();
  }

 private:
  // The rows over [y, y + h) when the owner's rows are laid out and match the children.
  bool RowRange(double y, double h, int* first, int* last) const {
    if (!FOwner || FOwner->FRowsDirty || FOwner->FItemsDirty) return false;
    if (int(ChildList().size()) != FOwner->FRows.count()) return false;
    FOwner->FRows.visibleRange(y, h, first, last);
    return true;
  }

  TvxListBox* FOwner;
};
