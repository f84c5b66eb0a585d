// The GUI layer: a flat 3-D object whose front (and, two-sided, back) shows a 2-D scene of
// Width x Height units. Its Position is its centre; it turns about its centre and moves in
// depth. Its 2-D children are laid out, painted and hit within that surface, which clips them.
// A new animation of one of its properties stops the running one; angles stay in [0, 360).
#pragma once
#include "platform/scene/TdxVisualObject.h"

#include <QImage>
#include <QTransform>
#include <map>

class TvxResources;
class TvxVisualObject;

class TdxGUIObjectLayer : public TdxVisualObject {
 public:
  TdxGUIObjectLayer();
  ~TdxGUIObjectLayer() override { FKind = 0; }

  void SetRotateAngle(float x, float y, float z) override;
  void SetSize(float w, float h, float d) override;
  bool TwoSide() const { return FTwoSide; }
  void SetTwoSide(bool t) { FTwoSide = t; Changed(); }
  TAlphaColor ModulationColor() const { return FModulation; }
  void SetModulationColor(TAlphaColor c) { FModulation = c; Changed(); }
  // The style holder its controls are drawn with (not owned).
  TvxResources* Style() const { return FStyle; }
  void SetStyle(TvxResources* r);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool s) { FShowHint = s; }

  bool StopsSamePropertyAnimations() const override { return true; }
  bool SetFloatProperty(const QString& path, float value) override;

  // Surface units to scene units, with the perspective of the scene's camera; false when the
  // layer stands edge-on (or behind the camera) and shows nothing.
  bool SurfaceToScene(QTransform& out) const;
  // Lays out the 2-D children within the surface.
  void Realign();
  void Changed() override;
  void InvalidateSurface() {
    FCacheValid = false;
    DropTurnPictures();
  }
  void AddDirty(const QRectF& r) { FDirty |= r; }
  // o changed within dirty (surface units): the kept pictures around a turning object that
  // it touches are made again; the turning object itself is painted as any change.
  void ChangeNear(TvxObject* o, const QRectF& dirty);

 protected:
  void ChildrenChanged() override;

 private:
  bool FTwoSide = true, FShowHint = false;
  TAlphaColor FModulation = vcWhite;
  TvxResources* FStyle = nullptr;
  // The surface's picture, kept while nothing on it changes.
  QImage FCache;
  bool FCacheValid = false;
  QRectF FDirty;  // the part of the surface to paint again
  // A turning object drawn alone between kept pictures of what lies under and over it.
  struct Turn {
    TvxWeak<TvxVisualObject> object;
    QRectF area;         // surface units on whole device pixels: all it may cover turned
    QImage under, over;  // null: made at the next turned frame
    bool pending = false;  // turned since the last paint
    // The whole square at each step of a picture turned in steps, made as the steps come
    // and kept with under and over.
    std::map<int, QImage> frames;
  };
  Turn FTurn;
  void DropTurnPictures() {
    FTurn.under = QImage();
    FTurn.over = QImage();
    FTurn.frames.clear();
  }

  friend class SceneRenderer;
  friend class TdxScene;
};

// The object as a GUI layer, or nullptr (a flag test, no RTTI).
inline TdxGUIObjectLayer* AsLayer(TvxObject* o) {
  return o && o->IsGUILayer() ? static_cast<TdxGUIObjectLayer*>(o) : nullptr;
}
inline const TdxGUIObjectLayer* AsLayer(const TvxObject* o) {
  return o && o->IsGUILayer() ? static_cast<const TdxGUIObjectLayer*>(o) : nullptr;
}
