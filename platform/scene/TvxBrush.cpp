#include "platform/scene/TvxBrush.h"

#include <QLinearGradient>

namespace {
QColor ToQColor(TAlphaColor c) {
  return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24));
}
}  // namespace

void TvxBrush::Assign(const TvxBrush& o) {
  FKind = o.FKind;
  FColor = o.FColor;
  FColor2 = o.FColor2;
  FBitmap = o.FBitmap;
  FWrap = o.FWrap;
  Notify();
}

void TvxBrush::SetKind(TvxBrushKind k) {
  if (FKind == k) return;
  FKind = k;
  Notify();
}

void TvxBrush::SetColor(TAlphaColor c) {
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
  FWrap = wrap;
  Notify();
}

bool TvxBrush::IsVisible() const {
  switch (FKind) {
    case vgBrushNone: return false;
    case vgBrushSolid: return (FColor >> 24) != 0;
    case vgBrushGradient: return (FColor >> 24) != 0 || (FColor2 >> 24) != 0;
    case vgBrushBitmap: return !FBitmap.isNull();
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
      if (FBitmap.isNull()) return Qt::NoBrush;
      QBrush b(FBitmap);
      QTransform t;
      t.translate(rect.left(), rect.top());
      if (FWrap == vgWrapTileStretch && FBitmap.width() > 0 && FBitmap.height() > 0)
        t.scale(rect.width() / FBitmap.width(), rect.height() / FBitmap.height());
      b.setTransform(t);
      return b;
    }
  }
  return Qt::NoBrush;
}
