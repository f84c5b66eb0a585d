// A turning object on a kept surface (a spinning disc): its turns are noted apart from other
// changes, so that a frame draws it over kept pictures of what lies under and over it instead
// of painting everything in its square again.
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxVisualObject.h"

#include <QTransform>
#include <cmath>

bool TvxVisualObject::TurnsInALoop() const {
  for (TvxObject* c : ChildList()) {
    if (!c->IsAnimation()) continue;
    auto* a = static_cast<TvxAnimation*>(c);
    if (a->Loop() && a->Running() && a->Animates(QStringLiteral("RotateAngle"))) return true;
  }
  return false;
}

float TvxVisualObject::TurnRadius() const {
  return float(std::hypot(FWidth, FHeight) / 2) + PaintMargin();
}

namespace {

TdxGUIObjectLayer* LayerOf(TvxObject* o) {
  for (TvxObject* p = o->Parent(); p; p = p->Parent())
    if (auto* l = AsLayer(p)) return l;
  return nullptr;
}

}  // namespace

bool TdxScene::TurnsAlone(TvxVisualObject* o) const {
  if (FAllDirty || !o->Visible() || o->Opacity() <= 0 || o->HasVisualChildren() ||
      o->StyleRoot() || o->EffectCount() > 0 || !o->TurnsInALoop())
    return false;
  // Between the object and its surface only moves: its square is found by its centre.
  for (TvxObject* p = o->Parent(); p; p = p->Parent()) {
    if (!p->Visible()) return false;
    if (auto* l = AsLayer(p)) {
      QTransform t;
      return l->FCacheValid && l->SurfaceToScene(t);
    }
    auto* v = AsVisual(p);
    if (!v || v->EffectCount() > 0 || v->RotateAngle() != 0) return false;
  }
  return false;
}

void TdxScene::Turned(TvxVisualObject* o) {
  if (!FRunning.empty()) FClock.SetWanted(true);
  TdxGUIObjectLayer* layer = LayerOf(o);
  if (!layer) return ScheduleUpdate();
  const qreal dpr = layer->FCache.devicePixelRatio();
  const QPointF c = o->LocalToAbsolute().map(o->LocalRect().center());
  const qreal r = o->TurnRadius() + 1;
  const QRect px = QTransform::fromScale(dpr, dpr)
                       .mapRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r))
                       .toAlignedRect();
  const QRectF area = QTransform::fromScale(1 / dpr, 1 / dpr).mapRect(QRectF(px));
  TdxGUIObjectLayer::Turn& turn = layer->FTurn;
  if (turn.object.get() != o || turn.area != area) {
    // Another object, or another square: painted as any change, kept from the next turn.
    if (turn.object.get()) layer->AddDirty(turn.area);
    layer->AddDirty(area);
    turn = TdxGUIObjectLayer::Turn{o, area, {}, {}, false, {}};
  } else {
    turn.pending = true;
  }
  QTransform t;
  if (!layer->SurfaceToScene(t)) return ScheduleUpdate();
  const QRect square = t.mapRect(area).toAlignedRect().adjusted(-2, -2, 2, 2);
  if (turn.pending)
    ScheduleTurnUpdate(o, square);
  else
    ScheduleUpdate(square);
}

void TdxGUIObjectLayer::ChangeNear(TvxObject* o, const QRectF& dirty) {
  if (!FTurn.object.get()) return;
  if (FTurn.object.get() == o) {
    // Moved, hidden or given another picture: painted as any change until it turns again.
    AddDirty(FTurn.area);
    FTurn = Turn{};
  } else if (dirty.intersects(FTurn.area)) {
    DropTurnPictures();
  }
}
