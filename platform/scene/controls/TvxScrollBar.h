// A scroll bar: a track with a thumb whose length shows the viewport's share of the range.
// Dragging the thumb, pressing the track (a page) and the wheel move Value; OnChange follows.
// The list boxes own theirs; the style's "track" and "thumb" parts give its look.
#pragma once
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/ControlTypes.h"
#include "platform/scene/controls/ScrollGeometry.h"

class TvxScrollBar : public TvxVisualObject {
 public:
  TvxScrollBar();

  TvxOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TvxOrientation o);
  float Min() const { return FMin; }
  float Max() const { return FMax; }
  float ViewportSize() const { return FViewport; }
  // The scrolled range: Value runs from Min to Max - ViewportSize.
  void SetRange(float min, float max, float viewport);
  float Value() const { return FValue; }
  void SetValue(float v);
  float SmallChange() const { return FSmallChange; }
  void SetSmallChange(float s) { FSmallChange = s; }

  // The thumb in local units.
  QRectF ThumbRect() const;
  TNotifyEvent OnChange;

  QString DefaultStyleName() const override;
  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void ApplyStyleLookup() override;
  void FreeStyle() override;
  void Resized() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled) override;

 private:
  ScrollBarGeometry Geometry() const;
  float Along(float x, float y) const { return FOrientation == vgVertical ? y : x; }
  void PlaceThumb();

  TvxOrientation FOrientation = vgVertical;
  float FMin = 0, FMax = 100, FViewport = 10, FValue = 0, FSmallChange = 19;
  bool FDragging = false;
  float FDragOffset = 0;
  TvxVisualObject* FThumbPart = nullptr;
};
