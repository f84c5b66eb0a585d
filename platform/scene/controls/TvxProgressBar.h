// A progress bar from Min to Max, lying or upright. Its style gives "htrack" with
// "hindicator" (and "vtrack" with "vindicator" for the upright bar); the control sizes the
// indicator to the value, in whole units.
#pragma once
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/ControlTypes.h"

class TvxProgressBar : public TvxVisualObject {
 public:
  TvxProgressBar();

  float Min() const { return FMin; }
  void SetMin(float m);
  float Max() const { return FMax; }
  void SetMax(float m);
  float Value() const { return FValue; }
  void SetValue(float v);
  TvxOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TvxOrientation o);
  // Value's share of the range, 0 .. 1 (0 for an empty range).
  float Fraction() const;
  // Whether the style's loops over the indicator run (while it shows); off, they stand still.
  bool Animated() const { return FAnimated; }
  void SetAnimated(bool a);

  QString DefaultStyleName() const override { return QStringLiteral("progressbarstyle"); }
  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void ApplyStyleLookup() override;
  void FreeStyle() override;
  void Resized() override;

 private:
  void UpdateParts();

  float FMin = 0, FMax = 100, FValue = 0;
  TvxOrientation FOrientation = vgHorizontal;
  bool FAnimated = true;
  // The indicator's track length and its shown length in whole units; -1: no indicator.
  float FTrackLength = -1;
  long FShownPixels = 0;
  TvxVisualObject *FHTrack = nullptr, *FHIndicator = nullptr;
  TvxVisualObject *FVTrack = nullptr, *FVIndicator = nullptr;
};
