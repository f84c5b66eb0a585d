// A picture: fitted (aspect kept, centred), stretched, tiled or at its own size. A picture a
// loop turns is drawn from pictures turned once at steps of 6 degrees (a turn of 2 s at 30
// frames a second), so a turning frame is a plain blit; its turn reaches only as far as its ink.
// TvxDBImage is the same plain picture (no data binding). A lazy picture is drawn at its
// first paint or read.
#pragma once
#include "platform/scene/TvxLazyImage.h"
#include "platform/scene/TvxVisualObject.h"

#include <QImage>
#include <map>

class TvxImage : public TvxVisualObject {
 public:
  // The picture; a lazy one is drawn now.
  const QImage& Bitmap() const;
  // An equal picture (the same pixels) changes nothing and repaints nothing.
  void SetBitmap(const QImage& b);
  // The same lazy picture again changes nothing.
  void SetBitmap(const TvxLazyImage& b);
  // The picture as a lazy one, to be shared without drawing it.
  TvxLazyImage Picture() const;
  // Loads a file; a missing or unreadable file changes nothing and returns false.
  bool LoadFromFile(const QString& path);
  TvxImageWrap WrapMode() const { return FWrap; }
  void SetWrapMode(TvxImageWrap w);

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  float TurnRadius() const override;
  int TurnStep(const QTransform& t) const override;

 private:
  // The picture turned by the painter's angle, drawn untransformed; false when the painter
  // does more than turn and move.
  bool PaintTurned(QPainter& Canvas);
  // The side of a square that holds the picture turned by t at any angle, in device pixels.
  double TurnedSide(const QTransform& t) const;
  // Where the picture lies in the object, as vgDrawBitmap draws it (not tiled).
  QRectF DrawnRect() const;

  mutable QImage FBitmap;
  mutable TvxLazyImage FPending;  // drawn into FBitmap when first needed
  std::map<int, QImage> FTurned;  // by step, for FTurnedKey
  qint64 FTurnedKey = 0;
  QSizeF FTurnedSize;
  TvxImageWrap FWrap = vgImageFit;
  // The turn radius of the picture's ink, for FRadiusKey drawn at FRadiusRect.
  mutable float FRadius = 0;
  mutable qint64 FRadiusKey = 0;
  mutable QRectF FRadiusRect;
};

class TvxDBImage : public TvxImage {};

// Draws a picture into rect by a wrap mode (shared by images and buttons).
void vgDrawBitmap(QPainter& p, const QImage& image, const QRectF& rect, TvxImageWrap wrap);
