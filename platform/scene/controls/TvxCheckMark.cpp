/*
 * Paints a tick as a three-point path scaled to the part's rectangle, in the colour FColor. The
 * colour is also reachable under the property paths "Fill.Color" and "Color", so style setters and
 * colour animations on those paths change it; any other path goes to TvxVisualObject.
 */
#include "platform/scene/controls/TvxCheckMark.h"

#include <QPainter>
#include <QPainterPath>

void TvxCheckMark::SetColor(TAlphaColor c) {
  // Setting the same colour again causes no Changed call and no repaint.
  if (FColor == c) return;
  FColor = c;
  Changed();
}

bool TvxCheckMark::GetColorProperty(const QString& path, TAlphaColor& value) const {
  if (SamePath(path, "Fill.Color") || SamePath(path, "Color")) {
    value = FColor;
    return true;
  }
  return TvxVisualObject::GetColorProperty(path, value);
}

bool TvxCheckMark::SetColorProperty(const QString& path, TAlphaColor value) {
  if (SamePath(path, "Fill.Color") || SamePath(path, "Color")) {
    SetColor(value);
    return true;
  }
  return TvxVisualObject::SetColorProperty(path, value);
}

void TvxCheckMark::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  const QRectF r = LocalRect();
  QPainterPath tick;
  // The points are fractions of the rectangle; in a 13 by 13 part the tick starts at (2.6, 6.76).
  tick.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
  tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75);
  tick.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.25);
  Canvas.setRenderHint(QPainter::Antialiasing);
  // The pen is 16% of the width but at least 1.5 wide: a 13-unit mark gets 2.08.
  QPen pen(QColor::fromRgba(FColor), std::max(1.5, r.width() * 0.16));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  Canvas.setPen(pen);
  Canvas.setBrush(Qt::NoBrush);
  Canvas.drawPath(tick);
}
