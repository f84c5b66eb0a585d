// Fills and strokes of scene shapes: none, a solid colour, a two-stop linear gradient or a
// picture (stretched or tiled; a lazy one is drawn when first painted). The owner passes a
// callback that runs on every change.
#pragma once
#include "platform/scene/SceneTypes.h"
#include "platform/scene/TvxLazyImage.h"

#include <QBrush>
#include <QImage>
#include <functional>

enum TvxBrushKind { vgBrushNone, vgBrushSolid, vgBrushGradient, vgBrushBitmap };
enum TvxWrapMode { vgWrapTile, vgWrapTileOriginal, vgWrapTileStretch };

class TvxBrush {
 public:
  explicit TvxBrush(TvxBrushKind kind = vgBrushSolid, TAlphaColor color = vcWhite)
      : FKind(kind), FColor(color) {}
  // Copies the look, not the owner's callback.
  TvxBrush(const TvxBrush& o) { Assign(o); }
  TvxBrush& operator=(const TvxBrush& o) { Assign(o); return *this; }
  void Assign(const TvxBrush& o);
  void SetOnChanged(std::function<void()> f) { FOnChanged = std::move(f); }

  TvxBrushKind Kind() const { return FKind; }
  void SetKind(TvxBrushKind k);
  TAlphaColor Color() const { return FColor; }
  // Makes the brush solid in that colour.
  void SetColor(TAlphaColor c);
  QString ColorText() const { return vgColorToText(FColor); }
  void SetColorText(const QString& text) { SetColor(vgColorFromText(text)); }
  // A vertical two-stop gradient (top colour to bottom colour).
  void SetGradient(TAlphaColor top, TAlphaColor bottom);
  TAlphaColor GradientStop() const { return FColor2; }
  // A picture: vgWrapTileStretch stretches it over the shape; vgWrapTile tiles it at its size.
  void SetBitmap(const QImage& image, TvxWrapMode wrap);
  void SetBitmap(const TvxLazyImage& image, TvxWrapMode wrap);
  // The picture; a lazy one is drawn now.
  const QImage& Bitmap() const;
  TvxWrapMode WrapMode() const { return FWrap; }

  bool IsVisible() const;
  // The Qt brush for a shape occupying rect.
  QBrush ToQBrush(const QRectF& rect) const;

 private:
  void Notify() { if (FOnChanged) FOnChanged(); }

  TvxBrushKind FKind = vgBrushSolid;
  TAlphaColor FColor = vcWhite;
  TAlphaColor FColor2 = vcBlack;
  mutable QImage FBitmap;
  mutable TvxLazyImage FPending;  // drawn into FBitmap when first needed
  TvxWrapMode FWrap = vgWrapTileStretch;
  std::function<void()> FOnChanged;
};
