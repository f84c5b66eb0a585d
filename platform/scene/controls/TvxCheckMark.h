// The tick of a check box, drawn in its fill colour ("Fill.Color") within its rectangle;
// a part for check box styles.
#pragma once
#include "platform/scene/TvxVisualObject.h"

class TvxCheckMark : public TvxVisualObject {
 public:
  TvxCheckMark() { SetHitTest(false); }
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor c);
  bool GetColorProperty(const QString& path, TAlphaColor& value) const override;
  bool SetColorProperty(const QString& path, TAlphaColor value) override;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;

 private:
  TAlphaColor FColor = 0xE0FFFFFF;
};
