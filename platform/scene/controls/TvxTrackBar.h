// A track bar (slider) from Min to Max, lying or upright (Min at the left or the top). Its
// thumb is a small control of its own with its own style, so it fades on hover. With
// Tracking on, OnChange fires while the thumb is dragged; otherwise once, at the release.
// The style gives "htrack"/"vtrack" and a "thumb" placeholder whose Resource names the
// thumb's style.
#pragma once
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/ControlTypes.h"

class TvxTrackThumb;

class TvxTrackBar : public TvxVisualObject {
 public:
  TvxTrackBar();

  float Min() const { return FMin; }
  void SetMin(float m);
  float Max() const { return FMax; }
  void SetMax(float m);
  float Value() const { return FValue; }
  void SetValue(float v);
  TvxOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TvxOrientation o);
  bool Tracking() const { return FTracking; }
  void SetTracking(bool t) { FTracking = t; }
  TvxTrackThumb* Thumb() const { return FThumb; }
  // The thumb's rectangle in local units.
  QRectF ThumbRect() const;

  TNotifyEvent OnChange;

  QString DefaultStyleName() const override { return QStringLiteral("trackbarstyle"); }
  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;
  void Realign() override;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void ApplyStyleLookup() override;
  void Resized() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled) override;
  void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;

 private:
  friend class TvxTrackThumb;
  float ThumbLength() const;
  float ValueAt(float along) const;
  void PlaceThumb();
  void BeginDrag(float along, bool onThumb);
  void DragTo(float along);
  void EndDrag();
  void SetValueInternal(float v, bool notify);

  float FMin = 0, FMax = 100, FValue = 0;
  TvxOrientation FOrientation = vgHorizontal;
  bool FTracking = true, FDragging = false;
  float FDragOffset = 0, FDragValue = 0;
  TvxTrackThumb* FThumb = nullptr;
};

// The thumb of a track bar: it takes the mouse for its bar and fades by its own style.
class TvxTrackThumb : public TvxVisualObject {
 public:
  explicit TvxTrackThumb(TvxTrackBar* bar);
  QString DefaultStyleName() const override { return QStringLiteral("trackthumbstyle"); }

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void ApplyStyleLookup() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

 private:
  float AlongInBar(float X, float Y) const;
  TvxTrackBar* FBar;
};
