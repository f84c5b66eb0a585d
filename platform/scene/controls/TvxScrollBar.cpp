/*
 * Keeps a scroll position within Min..Max - ViewportSize and keeps the style's "thumb" part on
 * ThumbRect. Range, value, orientation and size changes re-place the thumb, and value changes also
 * call OnChange. ThumbRect comes from a ScrollBarGeometry rebuilt from size and range on each
 * call, and drags convert back through its posForThumbStart. FDragging and FDragOffset carry a
 * press through the moves to the release.
 */
#include "platform/scene/controls/TvxScrollBar.h"

#include "platform/scene/controls/StyleKit.h"

#include <QPainter>
#include <algorithm>

TvxScrollBar::TvxScrollBar() {
  vgRegisterControlStyles();
  SetSize(8, 100);
}

QString TvxScrollBar::DefaultStyleName() const { return QStringLiteral("scrollbarstyle"); }

void TvxScrollBar::SetOrientation(TvxOrientation o) {
  if (FOrientation == o) return;
  FOrientation = o;
  PlaceThumb();
  Changed();
}

void TvxScrollBar::SetRange(float min, float max, float viewport) {
  if (max < min) max = min;
  // E.g. SetRange(0, 50, 80) clamps the viewport to 50, so Value is pinned to 0; max below min
  // makes an empty range.
  viewport = std::clamp(viewport, 0.0f, max - min);
  if (FMin == min && FMax == max && FViewport == viewport) return;
  FMin = min;
  FMax = max;
  FViewport = viewport;
  // Re-clamps the current value to the new range, which may fire OnChange.
  SetValue(FValue);
  PlaceThumb();
  Changed();
}

void TvxScrollBar::SetValue(float v) {
  // E.g. 0..100 with viewport 10 allows 0..90; an unchanged value returns without OnChange.
  v = std::clamp(v, FMin, std::max(FMin, FMax - FViewport));
  if (v == FValue) return;
  FValue = v;
  PlaceThumb();
  Changed();
  if (OnChange) OnChange(this);
}

ScrollBarGeometry TvxScrollBar::Geometry() const {
  ScrollBarGeometry g;
  g.trackStart = 0;
  g.trackLength = FOrientation == vgVertical ? Height() : Width();
  g.content = FMax - FMin;
  g.view = FViewport;
  // The minimum thumb is 16, but at most half the track: a 20-unit track gives a 10-unit minimum.
  g.minThumb = std::min(16.0, g.trackLength / 2);
  return g;
}

QRectF TvxScrollBar::ThumbRect() const {
  ScrollBarGeometry g = Geometry();
  double len = g.thumbLength(), start = g.thumbStart(FValue - FMin);
  return FOrientation == vgVertical ? QRectF(0, start, Width(), len)
                                    : QRectF(start, 0, len, Height());
}

void TvxScrollBar::PlaceThumb() {
  if (!FThumbPart) return;
  QRectF r = ThumbRect();
  FThumbPart->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
}

void TvxScrollBar::ApplyStyleLookup() {
  stylekit::LayoutNow(StyleRoot());
  FThumbPart = FindStyleResource<TvxVisualObject>(QStringLiteral("thumb"));
  // Alignment is off, since PlaceThumb sets the thumb's bounds.
  if (FThumbPart) FThumbPart->SetAlign(vaNone);
  PlaceThumb();
}

void TvxScrollBar::FreeStyle() { FThumbPart = nullptr; }

void TvxScrollBar::Resized() {
  TvxVisualObject::Resized();
  PlaceThumb();
}

void TvxScrollBar::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  if (StyleRoot()) return;
  // Plain look without a style.
  Canvas.fillRect(LocalRect(), QColor(0, 0, 0, 40));
  Canvas.setRenderHint(QPainter::Antialiasing);
  Canvas.setPen(Qt::NoPen);
  Canvas.setBrush(QColor(255, 255, 255, 120));
  QRectF t = ThumbRect().adjusted(1, 1, -1, -1);
  Canvas.drawRoundedRect(t, 2, 2);
}

void TvxScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  QRectF t = ThumbRect();
  float a = Along(X, Y);
  float ts = float(FOrientation == vgVertical ? t.top() : t.left());
  float te = float(FOrientation == vgVertical ? t.bottom() : t.right());
  // The test is half-open: a press exactly at the thumb's end counts as the track.
  if (a >= ts && a < te) {
    FDragging = true;
    // Kept so MouseMove can subtract it and the grabbed point stays under the pointer.
    FDragOffset = a - ts;
  } else {
    // A press on the track moves one page toward the point.
    SetValue(FValue + (a < ts ? -FViewport : FViewport));
  }
}

void TvxScrollBar::MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) {
  TvxVisualObject::MouseMove(Shift, X, Y, Dx, Dy);
  if (!FDragging) return;
  // SetValue clamps the result, so dragging past either end stops at the range's ends.
  SetValue(FMin + float(Geometry().posForThumbStart(Along(X, Y) - FDragOffset)));
}

void TvxScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseUp(Button, Shift, X, Y);
  // Any button's release ends a drag.
  FDragging = false;
}

void TvxScrollBar::MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled) {
  TvxVisualObject::MouseWheel(Shift, WheelDelta, Handled);
  if (Handled) return;
  // One 120 notch moves three SmallChanges, 57 units by default; a positive delta lowers Value.
  SetValue(FValue - FSmallChange * 3 * WheelDelta / 120.0f);
  Handled = true;
}

bool TvxScrollBar::GetFloatProperty(const QString& path, float& value) const {
  if (SamePath(path, "Value")) {
    value = FValue;
    return true;
  }
  return TvxVisualObject::GetFloatProperty(path, value);
}

bool TvxScrollBar::SetFloatProperty(const QString& path, float value) {
  if (SamePath(path, "Value")) {
    SetValue(value);
    return true;
  }
  return TvxVisualObject::SetFloatProperty(path, value);
}
