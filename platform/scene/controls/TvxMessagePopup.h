// A modal pop-up panel. ShowModal places it below its target (centred across it, moved by the
// offsets), shows it and runs the event loop until a button inside with a ModalResult closes
// it, and returns that result; it returns 2 (mrCancel) when the program ends meanwhile, or at
// once when it cannot show (its parent is hidden). While it is open only its own subtree
// takes input. Its style may give the panel and the slide in and out ("openanimation",
// "closeanimation": float animations of "Position.Y").
#pragma once
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/ControlTypes.h"

class QEventLoop;

class TvxMessagePopup : public TvxVisualObject {
 public:
  TvxMessagePopup();

  TvxVisualObject* PlacementTarget() const { return FTarget.get(); }
  void SetPlacementTarget(TvxVisualObject* t) { FTarget = TvxWeak<TvxVisualObject>(t); }
  TvxPlacement Placement() const { return FPlacement; }
  void SetPlacement(TvxPlacement p) { FPlacement = p; }
  float VerticalOffset() const { return FVOffset; }
  void SetVerticalOffset(float v) { FVOffset = v; }
  float HorizontalOffset() const { return FHOffset; }
  void SetHorizontalOffset(float h) { FHOffset = h; }

  // Where the pop-up goes when it opens, in its parent's units.
  QPointF PlacedPosition() const;
  int ShowModal();
  // Ends ShowModal with this result (mrNone does nothing).
  void Close(int modalResult);
  bool IsOpen() const { return FOpen; }
  int ModalResult() const { return FModalResult; }

  bool GetStateProperty(const QString& name, bool& value) const override;
  QString DefaultStyleName() const override { return QStringLiteral("messagepopupstyle"); }

 protected:
  bool AcceptModalResult(int modalResult) override;
  void Paint(QPainter& Canvas, const QRectF& ARect) override;

 private:
  struct Slide {
    bool valid = false;
    float from = 0, to = 0, duration = 0;
    TvxAnimationType type = vgAnimationIn;
    TvxInterpolationType interpolation = vgInterpolationLinear;
  };
  Slide StyleSlide(const char* part) const;

  TvxWeak<TvxVisualObject> FTarget;
  TvxPlacement FPlacement = vgPlacementBottomCenter;
  float FVOffset = 0, FHOffset = 0;
  bool FOpen = false;
  int FModalResult = 0;
  QEventLoop* FLoop = nullptr;
};
