#include "platform/scene/TvxImage.h"

#include <QPainter>
#include <algorithm>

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
      const double k = std::min(rect.width() / is.width(), rect.height() / is.height());
      const QSizeF s(is.width() * k, is.height() * k);
      p.drawImage(QRectF(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2,
                         s.width(), s.height()),
                  image);
      break;
    }
  }
}

void TvxImage::SetBitmap(const QImage& b) {
  // An equal picture (shared, or the same pixels) shows nothing new.
  if (FBitmap == b) return;
  FBitmap = b;
  Changed();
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
  vgDrawBitmap(Canvas, FBitmap, ContentRect(), FWrap);
}
