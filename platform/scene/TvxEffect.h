// Effects drawn around a visual object from its own picture: a glow and a drop shadow.
// An effect is a child of the object it decorates; a Trigger ("IsMouseOver=true") on the
// styled control's state switches it on while the condition holds.
#pragma once
#include "platform/scene/TvxObject.h"

#include <QImage>
#include <QPointF>

class QPainter;

class TvxEffect : public TvxObject {
 public:
  TvxEffect() { FKind |= kKindEffect; }
  ~TvxEffect() override { FKind = 0; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool e);
  const QString& Trigger() const { return FTrigger; }
  // While a trigger is set, the effect is on exactly while its condition holds.
  void SetTrigger(const QString& t) { FTrigger = t; }
  void StartTrigger(const TvxObject* instance, const QString& stateName);

  // Room the effect needs around the object, in its units.
  virtual float Margin() const = 0;
  // How far beyond the object the effect may draw.
  virtual float Reach() const { return Margin(); }
  // Draws the effect behind the object; image is the object's picture placed at origin.
  virtual void PaintBehind(QPainter& p, const QImage& image, const QPointF& origin) const = 0;

 protected:
  // vgBlurredSilhouette of image, kept while the picture is the same (an object that only
  // moves, or a paint split into bands, blurs once).
  const QImage& Silhouette(const QImage& image, TAlphaColor c, float radius) const;

 private:
  bool FEnabled = true;
  QString FTrigger;
  mutable QImage FSeen, FSilhouette;
  mutable TAlphaColor FSeenColor = 0;
  mutable float FSeenRadius = -1;
};

class TvxGlowEffect : public TvxEffect {
 public:
  TAlphaColor GlowColor() const { return FColor; }
  void SetGlowColor(TAlphaColor c) { FColor = c; Changed(); }
  float Softness() const { return FSoftness; }  // 0 .. 1 (blur radius 0 .. 10 units)
  void SetSoftness(float s) { FSoftness = s; Changed(); }
  float Opacity() const { return FOpacity; }
  void SetOpacity(float o) { FOpacity = o; Changed(); }
  float Margin() const override;
  void PaintBehind(QPainter& p, const QImage& image, const QPointF& origin) const override;

 private:
  TAlphaColor FColor = 0xFFFFD700;
  float FSoftness = 0.4f, FOpacity = 0.9f;
};

class TvxShadowEffect : public TvxEffect {
 public:
  TAlphaColor ShadowColor() const { return FColor; }
  void SetShadowColor(TAlphaColor c) { FColor = c; Changed(); }
  float Distance() const { return FDistance; }
  void SetDistance(float d) { FDistance = d; Changed(); }
  float Direction() const { return FDirection; }  // degrees, 0 to the right, 90 down
  void SetDirection(float d) { FDirection = d; Changed(); }
  float Softness() const { return FSoftness; }
  void SetSoftness(float s) { FSoftness = s; Changed(); }
  float Opacity() const { return FOpacity; }
  void SetOpacity(float o) { FOpacity = o; Changed(); }
  float Margin() const override;
  // The shadow is the object's room moved by Distance.
  float Reach() const override;
  void PaintBehind(QPainter& p, const QImage& image, const QPointF& origin) const override;

 private:
  TAlphaColor FColor = vcBlack;
  float FDistance = 3, FDirection = 45, FSoftness = 0.3f, FOpacity = 0.6f;
};

// How far the effects among o's children may draw beyond o (0 without effects).
float vgEffectsReach(const TvxObject* o);

// Blurs the alpha of image into a picture of colour c (radius in pixels); used by effects.
QImage vgBlurredSilhouette(const QImage& image, TAlphaColor c, float radius);
