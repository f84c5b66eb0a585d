// One row of a list box: any subtree of scene objects (found by binding names), or a plain
// text drawn by the list's text settings. Its IsSelected state drives style triggers.
#pragma once
#include "platform/scene/TvxText.h"
#include "platform/scene/TvxVisualObject.h"

class TvxListBox;

class TvxListBoxItem : public TvxVisualObject {
 public:
  TvxListBoxItem();

  const QString& Text() const { return FText; }
  void SetText(const QString& t);
  // The list box the item belongs to, or nullptr.
  TvxListBox* ListBox() const;
  // Position among the list's items, -1 outside a list.
  int ItemIndex() const;
  bool IsSelected() const { return FIsSelected; }
  // Selects this item in its list box (or clears the selection when it is the selected one).
  void SetIsSelected(bool s);

  QString BindingValue() const override { return FText; }
  void SetBindingValue(const QString& v) override { SetText(v); }
  bool GetStateProperty(const QString& name, bool& value) const override;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void Resized() override;

 private:
  void SetSelectedState(bool s);

  QString FText;
  bool FIsSelected = false;
  // In a list's model mode: the entry shown (-1: none) and whether it must be written again.
  int FModelIndex = -1;
  bool FModelStale = false;
  friend class TvxListBox;
};
