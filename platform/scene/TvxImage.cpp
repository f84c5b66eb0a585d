/*
 * Implements the picture control. It holds a picture directly or as a lazy one drawn on first use,
 * and paints it by wrap mode through vgDrawBitmap. A picture that a loop turns is painted from a
 * cache of turned copies instead. TurnStep decides whether that path applies and picks one of 60
 * steps; PaintTurned builds or reuses the copy for that step and blits it at the device centre.
 * TurnRadius measures how far the inked pixels reach from the centre, cached by picture and drawn
 * rectangle.
 */
#include "platform/scene/TvxImage.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kTurnSteps = 60;  // 6 degrees a step
// Turned pictures kept for one picture: a whole turn of a disc of 150 pixels is about 5 MB.
constexpr int kTurnedMaxPixels = 160 * 160;

}  // namespace

void vgDrawBitmap(QPainter& p, const QImage& image, const QRectF& rect, TvxImageWrap wrap) {
  if (image.isNull() || rect.isEmpty()) return;
  const QSizeF is = image.size();
  switch (wrap) {
    case vgImageOriginal:
      p.drawImage(rect.topLeft(), image);
      break;
    case vgImageStretch:
      p.drawImage(rect, image);
      break;
    case vgImageTile: {
      QBrush b(image);
      QTransform t;
      t.translate(rect.left(), rect.top());
      b.setTransform(t);
      p.fillRect(rect, b);
      break;
    }
    case vgImageFit: {
      // Fit scales by the smaller ratio so the whole picture shows, then centres it: a 100x50
      // picture in 60x60 scales by 0.6 to 60x30, starting 15 down.
      const double k = std::min(rect.width() / is.width(), rect.height() / is.height());
      const QSizeF s(is.width() * k, is.height() * k);
      p.drawImage(QRectF(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2,
                         s.width(), s.height()),
                  image);
      break;
    }
  }
}

const QImage& TvxImage::Bitmap() const {
  if (!FPending.IsNull()) {
    FBitmap = FPending.Image();
    FPending = TvxLazyImage();
  }
  return FBitmap;
}

void TvxImage::SetBitmap(const QImage& b) {
  // An equal picture (shared, or the same pixels) shows nothing new.
  if (FPending.IsNull() && FBitmap == b) return;
  FPending = TvxLazyImage();
  FBitmap = b;
  Changed();
}

void TvxImage::SetBitmap(const TvxLazyImage& b) {
  if (b.IsDrawn() || b.IsNull()) return SetBitmap(b.Image());
  // The same shared state already pending changes nothing; a different lazy picture drops any
  // drawn one.
  if (FPending.SameAs(b)) return;
  FPending = b;
  FBitmap = QImage();
  Changed();
}

TvxLazyImage TvxImage::Picture() const {
  // A drawn picture is wrapped so the caller always gets a lazy picture; a pending one is handed
  // on without being drawn.
  return FPending.IsNull() ? TvxLazyImage::Drawn(FBitmap) : FPending;
}

bool TvxImage::LoadFromFile(const QString& path) {
  QImage img;
  if (!img.load(path)) return false;
  SetBitmap(img);
  return true;
}

void TvxImage::SetWrapMode(TvxImageWrap w) {
  if (FWrap == w) return;
  FWrap = w;
  Changed();
}

void TvxImage::Paint(QPainter& Canvas, const QRectF&) {
  if (PaintTurned(Canvas)) return;
  vgDrawBitmap(Canvas, Bitmap(), ContentRect(), FWrap);
}

double TvxImage::TurnedSide(const QTransform& t) const {
  const QRectF r = ContentRect();
  // The content diagonal times the painter's scale bounds the picture at any angle, plus 2: a
  // 30x40 rect at scale 1 gives 52.
  return std::ceil(std::hypot(r.width(), r.height()) * std::hypot(t.m11(), t.m12())) + 2;
}

int TvxImage::TurnStep(const QTransform& t) const {
  // Only a picture a loop turns, at every angle of its turn (0 and 180 degrees too): a
  // picture at rest is drawn at its exact angle.
  if (Bitmap().isNull() || FWrap == vgImageTile || t.type() > QTransform::TxRotate ||
      !TurnsInALoop())
    return -1;
  const double side = TurnedSide(t);
  // Only unscaled turns are cached, and only while the square stays within kTurnedMaxPixels, so
  // side 160 passes and 161 does not.
  if (std::fabs(std::hypot(t.m11(), t.m12()) - 1) > 1e-3 || side * side > kTurnedMaxPixels)
    return -1;
  const double angle = std::atan2(t.m12(), t.m11()) * 180 / M_PI;
  // The angle is rounded to the nearest 6-degree step and wrapped into 0..59: -3.5 degrees is
  // -0.58 steps, which rounds to -1 and wraps to 59.
  return ((int(std::lround(angle * kTurnSteps / 360)) % kTurnSteps) + kTurnSteps) % kTurnSteps;
}

bool TvxImage::PaintTurned(QPainter& Canvas) {
  const QTransform t = Canvas.transform();
  const int step = TurnStep(t);
  if (step < 0) return false;
  const QRectF r = ContentRect();
  const double side = TurnedSide(t);
  // A different picture or content size drops every turned copy, because each copy is drawn for
  // one picture at one size.
  if (FTurnedKey != Bitmap().cacheKey() || FTurnedSize != r.size()) {
    FTurned.clear();
    FTurnedKey = Bitmap().cacheKey();
    FTurnedSize = r.size();
  }
  QImage& turned = FTurned[step];
  if (turned.isNull()) {
    // Each copy is drawn once, around the square's centre at the step's angle; later frames at
    // that step reuse it.
    turned = QImage(int(side), int(side), QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    QPainter p(&turned);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.translate(side / 2, side / 2);
    p.rotate(step * 360.0 / kTurnSteps);
    p.translate(-r.center());
    vgDrawBitmap(p, Bitmap(), r, FWrap);
  }
  // The copy is blitted untransformed, with its centre on the device position of the rect's
  // centre, rounded to whole pixels.
  const QPointF centre = t.map(r.center());
  Canvas.save();
  Canvas.resetTransform();
  Canvas.drawImage(QPointF(std::round(centre.x() - side / 2), std::round(centre.y() - side / 2)),
                   turned);
  Canvas.restore();
  return true;
}

QRectF TvxImage::DrawnRect() const {
  const QRectF r = ContentRect();
  const QSizeF is = Bitmap().size();
  switch (FWrap) {
    case vgImageOriginal:
      return QRectF(r.topLeft(), is);
    case vgImageFit: {
      const double k = std::min(r.width() / is.width(), r.height() / is.height());
      const QSizeF s(is.width() * k, is.height() * k);
      return QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(),
                    s.height());
    }
    default:
      return r;
  }
}

float TvxImage::TurnRadius() const {
  // A tiled picture fills the whole rect, so the base radius applies.
  if (Bitmap().isNull() || FWrap == vgImageTile) return TvxVisualObject::TurnRadius();
  const QRectF drawn = DrawnRect();
  if (FRadiusKey != Bitmap().cacheKey() || FRadiusRect != drawn) {
    // The farthest pixel with any ink from the centre, its far corner counted.
    const QImage img = Bitmap().convertToFormat(QImage::Format_ARGB32);
    // Each source pixel covers kx by ky units of the drawn rect; on each axis the farther edge is
    // taken, so the pixel's far corner counts.
    const double kx = drawn.width() / img.width(), ky = drawn.height() / img.height();
    // Distances are measured from the centre of the local rect, not from the centre of the drawn
    // rect.
    const QPointF c = LocalRect().center();
    double far2 = 0;
    for (int y = 0; y < img.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      const double dy = std::max(std::fabs(drawn.top() + y * ky - c.y()),
                                 std::fabs(drawn.top() + (y + 1) * ky - c.y()));
      for (int x = 0; x < img.width(); ++x) {
        if (qAlpha(line[x]) == 0) continue;
        const double dx = std::max(std::fabs(drawn.left() + x * kx - c.x()),
                                   std::fabs(drawn.left() + (x + 1) * kx - c.x()));
        far2 = std::max(far2, dx * dx + dy * dy);
      }
    }
    FRadius = float(std::sqrt(far2));
    FRadiusKey = Bitmap().cacheKey();
    FRadiusRect = drawn;
  }
  // One unit is added beyond the measured ink.
  return FRadius + 1;
}
