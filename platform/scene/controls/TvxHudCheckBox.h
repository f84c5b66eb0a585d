// A check box with a text. A mouse click runs OnClick first and then changes IsChecked, so
// the handler reads the state shown before the click; a handler that throws leaves the state
// as it was. Space or Enter change only the state.
// Its style gives "box", "checkmark" (fading on the IsChecked trigger) and "text" parts.
#pragma once
#include "platform/scene/TvxText.h"
#include "platform/scene/TvxVisualObject.h"

class TvxHudCheckBox : public TvxVisualObject {
 public:
  TvxHudCheckBox();

  bool IsChecked() const { return FIsChecked; }
  void SetIsChecked(bool c);
  const QString& Text() const { return FText; }
  void SetText(const QString& t);
  const TvxFont& Font() const { return FFont; }
  void SetFont(const TvxFont& f);

  TNotifyEvent OnChange;  // IsChecked changed

  QString BindingValue() const override { return FText; }
  void SetBindingValue(const QString& v) override { SetText(v); }
  bool GetStateProperty(const QString& name, bool& value) const override;
  QString DefaultStyleName() const override { return QStringLiteral("hudcheckboxstyle"); }

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void Click() override;
  void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;
  void ApplyStyleLookup() override;
  void FreeStyle() override;

 private:
  void PushToStyle();

  bool FIsChecked = false;
  QString FText;
  TvxFont FFont;
  TvxText* FTextPart = nullptr;
};
