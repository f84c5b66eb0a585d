/*
 * Draws shapes. TvxShape holds a fill brush, a stroke brush and a stroke thickness, repaints
 * whenever either brush reports a change, and serves their colours and the thickness to animations
 * by path, passing unknown paths to TvxVisualObject. TvxRectangle adds corner radii and paints a
 * filled and outlined rectangle or rounded rectangle.
 */
#include "platform/scene/TvxRectangle.h"

#include <QPainter>
#include <QPainterPath>

TvxShape::TvxShape() {
  FFill.SetOnChanged([this] { Changed(); });
  FStroke.SetOnChanged([this] { Changed(); });
}

void TvxShape::SetStrokeThickness(float t) {
  if (FStrokeThickness == t) return;
  FStrokeThickness = t;
  Changed();
}

bool TvxShape::GetColorProperty(const QString& path, TAlphaColor& v) const {
  // A matched path returns true; anything else is decided by the base class.
  if (SamePath(path, "Fill.Color")) v = FFill.Color();
  else if (SamePath(path, "Stroke.Color")) v = FStroke.Color();
  else return TvxVisualObject::GetColorProperty(path, v);
  return true;
}

bool TvxShape::SetColorProperty(const QString& path, TAlphaColor v) {
  if (SamePath(path, "Fill.Color")) FFill.SetColor(v);
  else if (SamePath(path, "Stroke.Color")) FStroke.SetColor(v);
  else return TvxVisualObject::SetColorProperty(path, v);
  return true;
}

bool TvxShape::GetFloatProperty(const QString& path, float& v) const {
  if (SamePath(path, "StrokeThickness")) v = FStrokeThickness;
  else return TvxVisualObject::GetFloatProperty(path, v);
  return true;
}

bool TvxShape::SetFloatProperty(const QString& path, float v) {
  // The value goes through the setter, so an equal value does not cause a repaint.
  if (SamePath(path, "StrokeThickness")) SetStrokeThickness(v);
  else return TvxVisualObject::SetFloatProperty(path, v);
  return true;
}

void TvxRectangle::SetRadius(float x, float y) {
  FXRadius = x;
  FYRadius = y;
  Changed();
}

void TvxRectangle::Paint(QPainter& Canvas, const QRectF& ARect) {
  const bool stroke = FStroke.IsVisible() && FStrokeThickness > 0;
  const float half = stroke ? FStrokeThickness / 2 : 0;
  // The rectangle is inset by half the stroke width so the centred stroke stays inside ARect: a
  // 100x40 area with thickness 4 becomes 96x36.
  const QRectF r = ARect.adjusted(half, half, -half, -half);
  if (r.width() <= 0 || r.height() <= 0) return;
  QPainterPath path;
  // Only if both radii are 0 is the outline a plain rectangle.
  if (FXRadius > 0 || FYRadius > 0)
    path.addRoundedRect(r, FXRadius, FYRadius);
  else
    path.addRect(r);
  // Both brushes are mapped over the full ARect, not the inset rectangle.
  if (FFill.IsVisible()) Canvas.fillPath(path, FFill.ToQBrush(ARect));
  if (stroke) {
    QPen pen(FStroke.ToQBrush(ARect), FStrokeThickness);
    pen.setJoinStyle(Qt::MiterJoin);
    Canvas.strokePath(path, pen);
  }
}
