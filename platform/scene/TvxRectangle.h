// A rectangle with a fill (colour, gradient or picture, stretched or tiled), an outline and
// rounded corners. "Fill.Color" and "Stroke.Color" are its colour properties.
#pragma once
#include "platform/scene/TvxBrush.h"
#include "platform/scene/TvxVisualObject.h"

// The shape base: its two brushes' change callbacks repaint it, and its property overrides expose
// "Fill.Color", "Stroke.Color" and "StrokeThickness".
class TvxShape : public TvxVisualObject {
 public:
  TvxShape();
  TvxBrush& Fill() { return FFill; }
  const TvxBrush& Fill() const { return FFill; }
  TvxBrush& Stroke() { return FStroke; }
  const TvxBrush& Stroke() const { return FStroke; }
  float StrokeThickness() const { return FStrokeThickness; }
  void SetStrokeThickness(float t);

  bool GetColorProperty(const QString& path, TAlphaColor& value) const override;
  bool SetColorProperty(const QString& path, TAlphaColor value) override;
  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;

 protected:
  // By default the fill is solid white and the stroke solid black, 1 wide.
  TvxBrush FFill{vgBrushSolid, vcWhite};
  TvxBrush FStroke{vgBrushSolid, vcBlack};
  float FStrokeThickness = 1;
};

// Adds x and y corner radii; SetRadius(r) sets both to r.
class TvxRectangle : public TvxShape {
 public:
  float XRadius() const { return FXRadius; }
  float YRadius() const { return FYRadius; }
  void SetRadius(float r) { SetRadius(r, r); }
  void SetRadius(float x, float y);

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;

 private:
  float FXRadius = 0, FYRadius = 0;
};
