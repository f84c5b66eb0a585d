// A picture: fitted (aspect kept, centred), stretched, tiled or at its own size.
// TvxDBImage is the same plain picture (no data binding).
#pragma once
#include "platform/scene/TvxVisualObject.h"

#include <QImage>

class TvxImage : public TvxVisualObject {
 public:
  const QImage& Bitmap() const { return FBitmap; }
  // An equal picture (the same pixels) changes nothing and repaints nothing.
  void SetBitmap(const QImage& b);
  // Loads a file; a missing or unreadable file changes nothing and returns false.
  bool LoadFromFile(const QString& path);
  TvxImageWrap WrapMode() const { return FWrap; }
  void SetWrapMode(TvxImageWrap w);

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;

 private:
  QImage FBitmap;
  TvxImageWrap FWrap = vgImageFit;
};

class TvxDBImage : public TvxImage {};

// Draws a picture into rect by a wrap mode (shared by images and buttons).
void vgDrawBitmap(QPainter& p, const QImage& image, const QRectF& rect, TvxImageWrap wrap);
