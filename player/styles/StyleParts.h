// Parts of the main window's styles that the scene library has no object for: a picture
// drawn with an inset, and the soft band that runs over a progress indicator. Internal to
// the style set, with the factories of its styles.
#pragma once
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/ControlTypes.h"

class TvxVisualObject;

// A button's picture drawn Inset units in from the button's edges.
class InsetImage : public TvxImage {
 public:
  explicit InsetImage(float inset) : FInset(inset) { SetHitTest(false); }

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;

 private:
  float FInset;
};

// A soft light band that crosses its rectangle as its "Phase" runs from 0 to 1. It is drawn at
// whole units: a phase that moves it by none repaints nothing (a short band moves slowly).
class GlossBand : public TvxVisualObject {
 public:
  explicit GlossBand(TvxOrientation o) : FOrientation(o) { SetHitTest(false); }
  float Phase() const { return FPhase; }
  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;

 private:
  // Where the band starts along its rectangle at a phase, in whole units.
  long Start(float phase) const;
  // The band's length at the rectangle's length.
  static double BandLength(double length);

  TvxOrientation FOrientation;
  float FPhase = 0;
};

namespace mainstyles {
TvxVisualObject* BtnStyleWhite();
TvxVisualObject* BtnStyleBlack();
TvxVisualObject* BtnStyleEffect();
TvxVisualObject* MsgButtonStyle();
TvxVisualObject* MusicListBoxStyle();
TvxVisualObject* ScrollBarStyle(bool small);
TvxVisualObject* MusicProgressStyle();
TvxVisualObject* MusicTrackStyle();
TvxVisualObject* MusicThumbStyle();
TvxVisualObject* MsgPopStyle();
TvxVisualObject* HudTextBoxStyle();
TvxVisualObject* CheckAutoStartStyle();
TvxVisualObject* HudLabelStyle();
}  // namespace mainstyles
