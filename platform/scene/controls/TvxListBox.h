// A list box: a column of TvxListBoxItem rows that scrolls. Rows may hold any subtree (found by
// binding names) or a plain text. It finds the row under a point, keeps one selected row,
// scrolls a row into view, follows the mouse when MouseTracking is on, and scrolls by wheel,
// keys and its scroll bar.
// Items are parented to the list box (they are kept in an inner column object).
#pragma once
#include "platform/scene/TvxText.h"
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/ScrollGeometry.h"
#include "platform/scene/controls/TvxListBoxItem.h"

#include <vector>

class TvxScrollBar;
class TvxListColumn;

class TvxListBox : public TvxVisualObject {
 public:
  TvxListBox();
  ~TvxListBox() override;

  // --- items ---
  int Count() const;
  TvxListBoxItem* ListItems(int i) const;  // nullptr out of range
  int IndexOf(const TvxListBoxItem* item) const;
  // Frees every item.
  void Clear();
  // The item whose row holds the local point (X, Y), or nullptr.
  TvxListBoxItem* ItemByPoint(float X, float Y) const;

  // --- selection ---
  TvxListBoxItem* Selected() const { return FSelected.get(); }
  void SetSelected(TvxListBoxItem* item);
  int ItemIndex() const { return IndexOf(Selected()); }
  void SetItemIndex(int i) { SetSelected(ListItems(i)); }

  // --- scrolling ---
  void ScrollInView(TvxListBoxItem* item);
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
  TvxVisualObject* FSelectionPart = nullptr;
  QString FVScrollStyle, FVSmallScrollStyle;

  friend class TvxListColumn;
  friend class TvxListBoxItem;
};
