// Pictures and the loop of a turning disc, shared by the tests of how it is drawn.
#pragma once
#include "platform/scene/TvxAnimation.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>

// Pixels where any channel differs by more than tolerance, compared in format (RGB32: as
// shown over black, alpha left out).
inline int Differ(const QImage& a, const QImage& b, int tolerance = 2,
                  QImage::Format format = QImage::Format_ARGB32) {
  const QImage x = a.convertToFormat(format);
  const QImage y = b.convertToFormat(format);
  if (x.size() != y.size()) return -1;
  int n = 0;
  for (int j = 0; j < x.height(); ++j)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
      n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
           std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance;
    }
  return n;
}

// A round picture with spokes (transparent corners), so that its turn shows.
inline QImage Disc(int side) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(20, 20, 20));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(0, 0, side, side));
  p.setPen(QPen(QColor(240, 200, 60), 3));
  p.drawLine(QPointF(side / 2.0, side / 2.0), QPointF(side / 2.0, 2));
  p.drawLine(QPointF(side / 2.0, side / 2.0), QPointF(side - 4, side / 2.0));
  return img;
}

// An opaque picture whose every pixel differs from its neighbours.
inline QImage Gradient(int w, int h, int shift = 0) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgb((x + shift) % 256, (2 * y) % 256, (x + y + shift) % 256));
  return img;
}

// A whole turn every 2 s, looping, as the player's disc.
inline TvxFloatAnimation* Spin(TvxObject* o) {
  auto* a = new TvxFloatAnimation;
  a->SetPropertyName("RotateAngle");
  a->SetStartValue(0);
  a->SetStopValue(360);
  a->SetDuration(2);
  a->SetLoop(true);
  a->SetParent(o);
  a->SetEnabled(true);
  a->Start();
  return a;
}
