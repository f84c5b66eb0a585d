// A list box: a column of TvxListBoxItem rows that scrolls. Rows may hold any subtree (found by
// binding names) or a plain text. It finds the row under a point, keeps one selected row,
// scrolls a row into view, follows the mouse when MouseTracking is on, and scrolls by wheel,
// keys and its scroll bar.
// Items are parented to the list box (they are kept in an inner column object).
// In model mode the list holds a count of entries instead of an item each: it keeps items
// only for the rows in view and a few around them, made by a maker and written by a binder
// for the entry they show, and reuses them as it scrolls. Rows are then all of one height.
#pragma once
#include "platform/scene/TvxText.h"
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/ScrollGeometry.h"
#include "platform/scene/controls/TvxListBoxItem.h"

#include <functional>
#include <vector>

class TvxScrollBar;
class TvxListColumn;

class TvxListBox : public TvxVisualObject {
 public:
  TvxListBox();
  ~TvxListBox() override;

  // --- items ---
  int Count() const;
  // nullptr out of range; in model mode also for an entry that has no item now.
  TvxListBoxItem* ListItems(int i) const;
  int IndexOf(const TvxListBoxItem* item) const;
  // Frees every item (in model mode: no entries).
  virtual void Clear();
  // The item whose row holds the local point (X, Y), or nullptr.
  TvxListBoxItem* ItemByPoint(float X, float Y) const;

  // --- model mode ---
  using TRowMaker = std::function<TvxListBoxItem*()>;
  using TRowBinder = std::function<void(TvxListBoxItem* item, int index)>;
  // Enters model mode with count entries: make builds an item, bind writes entry index into
  // one. The rows are ItemHeight high, or as high as the first item made.
  void SetModel(TRowMaker make, TRowBinder bind, int count = 0);
  bool HasModel() const { return bool(FMake); }
  // The entries are new: count of them, the top in view, none selected.
  void ModelReset(int count);
  // n entries came at index at / went from index at. Rows above the view keep the view on
  // the entries it shows.
  void ModelInserted(int at, int n = 1);
  void ModelRemoved(int at, int n = 1);
  // Entries [at, at + n) changed: the items showing them are written again.
  void ModelChanged(int at, int n = 1);
  // The items that exist now (model mode: those in view and around it).
  int ItemsMade() const;

  // --- selection ---
  TvxListBoxItem* Selected() const;
  void SetSelected(TvxListBoxItem* item);
  int ItemIndex() const;
  void SetItemIndex(int i);

  // --- scrolling ---
  void ScrollInView(TvxListBoxItem* item);
  void ScrollIndexInView(int i);
  float ScrollPosition() const { return FScroll; }
  void SetScrollPosition(float y);
  float ContentHeight() const;
  float ViewHeight() const;
  TvxScrollBar* VScrollBar() const { return FVScroll; }

  // --- settings ---
  // 0: every item keeps its own Height; otherwise every row is this high.
  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float h);
  // The item under the pointer becomes the selected one as the pointer moves.
  bool MouseTracking() const { return FMouseTracking; }
  void SetMouseTracking(bool m) { FMouseTracking = m; }
  bool UseSmallScrollBars() const { return FSmallScrollBars; }
  void SetUseSmallScrollBars(bool s);
  // Text rows: font, colour and horizontal alignment.
  const TvxFont& Font() const { return FFont; }
  void SetFont(const TvxFont& f);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor c);
  TvxTextAlign TextAlign() const { return FTextAlign; }
  void SetTextAlign(TvxTextAlign a);

  TNotifyEvent OnChange;  // the selected item changed

  QString DefaultStyleName() const override { return QStringLiteral("listboxstyle"); }
  void Realign() override;
  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;

 protected:
  void ChildrenChanged() override;
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void ApplyStyleLookup() override;
  void FreeStyle() override;
  void Resized() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) override;
  void MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled) override;
  void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;

 private:
  void ColumnChanged();
  void ItemResized(TvxListBoxItem* item);
  // Model mode: the items for the rows in view and a margin, written where stale.
  void ShowRows();
  void ReleaseRow(TvxListBoxItem* item);
  TvxListBoxItem* TakeRow();
  void ModelLayoutChanged();
  float ModelRowHeight();
  void SelectIndex(int i);
  TvxListBoxItem* ShownItem(int i) const;
  void SyncItems() const;
  void EnsureLayout() const;
  QRectF ViewRect() const;
  float ScrollBarThickness() const;
  void UpdateScrollBar();
  void UpdateSelectionPart();
  QString ScrollBarStyle() const;

  TvxListColumn* FColumn = nullptr;
  TvxScrollBar* FVScroll = nullptr;
  mutable std::vector<TvxListBoxItem*> FItems;
  mutable bool FItemsDirty = false;
  RowColumn FRows;
  bool FRowsDirty = true, FLayingOut = false, FAdopting = false;
  float FScroll = 0, FItemHeight = 0;
  bool FMouseTracking = false, FSmallScrollBars = false;
  TvxFont FFont;
  TAlphaColor FFontColor = vcBlack;
  TvxTextAlign FTextAlign = vgTextAlignCenter;
  TvxBounds FMargins;
  TvxWeak<TvxListBoxItem> FSelected;
  // Model mode
  TRowMaker FMake;
  TRowBinder FBind;
  int FModelCount = 0, FSelIndex = -1;
  float FModelRowHeight = 0;
  std::vector<TvxListBoxItem*> FShown;  // items bound to an entry
  std::vector<TvxListBoxItem*> FSpare;  // made items bound to nothing, hidden
  TvxVisualObject* FSelectionPart = nullptr;
  QString FVScrollStyle, FVSmallScrollStyle;

  friend class TvxListColumn;
  friend class TvxListBoxItem;
};
