/*
 * Keeps a brush's kind, two colours, picture and wrap mode, and turns them into a QBrush for a
 * given rectangle. Each setter that changes the state calls the owner's callback through Notify. A
 * lazy picture waits in FPending until Bitmap or ToQBrush needs it. It is then drawn into FBitmap
 * and FPending is cleared, so one brush asks for it only once.
 */
#include "platform/scene/TvxBrush.h"

#include <QLinearGradient>

namespace {
// TAlphaColor keeps alpha in the top byte, then red, green and blue; each channel is masked out
// and handed to QColor in RGBA order.
QColor ToQColor(TAlphaColor c) {
  return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24));
}
}  // namespace

void TvxBrush::Assign(const TvxBrush& o) {
  FKind = o.FKind;
  FColor = o.FColor;
  FColor2 = o.FColor2;
  FBitmap = o.FBitmap;
  FPending = o.FPending;
  FWrap = o.FWrap;
  Notify();
}

void TvxBrush::SetKind(TvxBrushKind k) {
  if (FKind == k) return;
  FKind = k;
  Notify();
}

void TvxBrush::SetColor(TAlphaColor c) {
  // Skips the callback only when the brush is already solid in this colour; a gradient or picture
  // brush whose first colour matches still turns solid and notifies.
  if (FKind == vgBrushSolid && FColor == c) return;
  FKind = vgBrushSolid;
  FColor = c;
  Notify();
}

void TvxBrush::SetGradient(TAlphaColor top, TAlphaColor bottom) {
  FKind = vgBrushGradient;
  FColor = top;
  FColor2 = bottom;
  Notify();
}

void TvxBrush::SetBitmap(const QImage& image, TvxWrapMode wrap) {
  FKind = vgBrushBitmap;
  FBitmap = image;
  FPending = TvxLazyImage();
  FWrap = wrap;
  Notify();
}

void TvxBrush::SetBitmap(const TvxLazyImage& image, TvxWrapMode wrap) {
  // A drawn or empty lazy picture goes through the QImage overload, which also clears FPending;
  // only an undrawn one is kept pending.
  if (image.IsDrawn() || image.IsNull()) return SetBitmap(image.Image(), wrap);
  FKind = vgBrushBitmap;
  FBitmap = QImage();
  FPending = image;
  FWrap = wrap;
  Notify();
}

const QImage& TvxBrush::Bitmap() const {
  if (!FPending.IsNull()) {
    FBitmap = FPending.Image();
    FPending = TvxLazyImage();
  }
  return FBitmap;
}

bool TvxBrush::IsVisible() const {
  switch (FKind) {
    case vgBrushNone: return false;
    // Visible when the alpha byte is non-zero; a pending picture counts as visible before it is
    // drawn, whatever it turns out to hold.
    case vgBrushSolid: return (FColor >> 24) != 0;
    case vgBrushGradient: return (FColor >> 24) != 0 || (FColor2 >> 24) != 0;
    case vgBrushBitmap: return !FPending.IsNull() || !FBitmap.isNull();
  }
  return false;
}

QBrush TvxBrush::ToQBrush(const QRectF& rect) const {
  switch (FKind) {
    case vgBrushNone: return Qt::NoBrush;
    case vgBrushSolid: return QBrush(ToQColor(FColor));
    case vgBrushGradient: {
      QLinearGradient g(rect.topLeft(), rect.bottomLeft());
      g.setColorAt(0, ToQColor(FColor));
      g.setColorAt(1, ToQColor(FColor2));
      return QBrush(g);
    }
    case vgBrushBitmap: {
      const QImage& image = Bitmap();
      if (image.isNull()) return Qt::NoBrush;
      QBrush b(image);
      QTransform t;
      t.translate(rect.left(), rect.top());
      // Only stretch scales the pattern so that one copy spans rect: a 10x20 picture in a 100x40
      // rect scales by 10 and 2. The other modes tile at the picture's own size from rect's
      // corner.
      if (FWrap == vgWrapTileStretch && image.width() > 0 && image.height() > 0)
        t.scale(rect.width() / image.width(), rect.height() / image.height());
      b.setTransform(t);
      return b;
    }
  }
  return Qt::NoBrush;
}
