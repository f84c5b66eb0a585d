/*
 * Paints the two custom style parts. InsetImage draws its bitmap only inside its owner's rectangle
 * shrunk by the inset. GlossBand exposes Phase as a float property, so an animation that sets
 * "Phase" moves the band. It asks for a repaint only when the rounded start moves, and paints a
 * white gradient band clipped to its rectangle.
 */
#include "player/styles/StyleParts.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

void InsetImage::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  if (Bitmap().isNull()) return;
  // The owner's rectangle less the inset, in this part's units.
  QRectF area = LocalRect();
  if (auto* owner = dynamic_cast<TvxVisualObject*>(StyleOwner())) {
    QRectF inner = owner->LocalRect().adjusted(FInset, FInset, -FInset, -FInset);
    // Example: an inset of 3 on a 40×30 owner gives (3,3)–(37,27). For a part placed at (5,0),
    // that becomes (−2,3)–(32,27) in its own units.
    area &= inner.translated(-Position().X, -Position().Y);
  }
  // The area is empty when the owner is no bigger than twice the inset on a side, and then nothing
  // is drawn.
  if (area.isEmpty()) return;
  vgDrawBitmap(Canvas, Bitmap(), area, WrapMode());
}

bool GlossBand::GetFloatProperty(const QString& path, float& value) const {
  if (SamePath(path, "Phase")) {
    value = FPhase;
    return true;
  }
  return TvxVisualObject::GetFloatProperty(path, value);
}

bool GlossBand::SetFloatProperty(const QString& path, float value) {
  if (SamePath(path, "Phase")) {
    // Only the whole-unit start matters, so a phase step too small to shift the band by a unit
    // leaves FPhase updated without a repaint.
    const bool moves = Start(value) != Start(FPhase);
    FPhase = value;
    if (moves) Changed();
    return true;
  }
  return TvxVisualObject::SetFloatProperty(path, value);
}

// The band is 30% of the length, but at least 12: a length of 100 gives 30, and a length of 20
// gives 12.
double GlossBand::BandLength(double length) { return std::max(12.0, length * 0.3); }

long GlossBand::Start(float phase) const {
  const double length = FOrientation == vgHorizontal ? Width() : Height();
  const double band = BandLength(length);
  // Phase 0 puts the band wholly before the start (at −band), and phase 1 wholly past the end (at
  // length). With length 100 and phase 0.5, this is round(0.5·130 − 30) = 35.
  return std::lround(double(phase) * (length + band) - band);
}

void GlossBand::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  const QRectF r = LocalRect();
  const bool across = FOrientation == vgHorizontal;
  const double length = across ? r.width() : r.height();
  if (length <= 0) return;
  const double band = BandLength(length);
  const double start = double(Start(FPhase));
  QLinearGradient g = across ? QLinearGradient(start, 0, start + band, 0)
                             : QLinearGradient(0, r.bottom() - start, 0, r.bottom() - start - band);
  g.setColorAt(0, QColor(255, 255, 255, 0));
  g.setColorAt(0.5, QColor(255, 255, 255, 110));
  g.setColorAt(1, QColor(255, 255, 255, 0));
  Canvas.save();
  Canvas.setClipRect(r, Qt::IntersectClip);
  Canvas.fillRect(across ? QRectF(start, 0, band, r.height())
                         : QRectF(0, r.bottom() - start - band, r.width(), band),
                  g);
  Canvas.restore();
}
