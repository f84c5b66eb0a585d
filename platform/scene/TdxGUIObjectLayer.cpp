#include "platform/scene/TdxGUIObjectLayer.h"

#include "platform/scene/SceneLayout.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxVisualObject.h"

#include <QPolygonF>
#include <QVector3D>
#include <cmath>

namespace {
float Wrap360(float a) {
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r = 0;
  return r;
}
}  // namespace

TdxGUIObjectLayer::TdxGUIObjectLayer() {
  FKind |= kKindLayer;
  FWidth = 100, FHeight = 100, FDepth = 1;
}

void TdxGUIObjectLayer::SetRotateAngle(float x, float y, float z) {
  TdxVisualObject::SetRotateAngle(Wrap360(x), Wrap360(y), Wrap360(z));
}

void TdxGUIObjectLayer::SetSize(float w, float h, float d) {
  TdxVisualObject::SetSize(w, h, d);
  FCacheValid = false;
  Realign();
}

void TdxGUIObjectLayer::SetStyle(TvxResources* r) {
  const bool changed = FStyle != r;
  FStyle = r;
  if (changed) {
    // Controls styled (or looked for a style) by the holder of before take this one's looks.
    auto named = [](TvxVisualObject* v) {
      return v->FStyleRoot || (v->FStyleTried && !(v->Resource().isEmpty() &&
                                                   v->DefaultStyleName().isEmpty()));
    };
    std::vector<TvxWeak<TvxVisualObject>> styled;
    std::vector<TvxObject*> stack(ChildList().begin(), ChildList().end());
    while (!stack.empty()) {
      TvxObject* o = stack.back();
      stack.pop_back();
      if (auto* v = AsVisual(o); v && named(v)) styled.emplace_back(v);
      for (TvxObject* c : o->ChildList()) stack.push_back(c);
    }
    for (auto& w : styled)
      if (TvxVisualObject* v = w.get()) v->RebuildStyle();
  }
  FCacheValid = false;
  Changed();
}

bool TdxGUIObjectLayer::SetFloatProperty(const QString& path, float value) {
  return TdxVisualObject::SetFloatProperty(path, value);
}

void TdxGUIObjectLayer::Realign() {
  QRectF r(0, 0, FWidth, FHeight);
  vgAlignChildren(ChildList(), r, r);
}

void TdxGUIObjectLayer::ChildrenChanged() {
  Realign();
  FCacheValid = false;
}

// Moves and turns of the layer keep its surface's picture.
void TdxGUIObjectLayer::Changed() { TdxVisualObject::Changed(); }

bool TdxGUIObjectLayer::SurfaceToScene(QTransform& out) const {
  const QMatrix4x4 m = LocalToScene();
  const TdxScene* scene = Scene();
  const float cx = scene ? scene->width() / 2.0f : FPosition.X;
  const float cy = scene ? scene->height() / 2.0f : FPosition.Y;
  const float d = TdxScene::kCameraDistance;
  QPolygonF src, dst;
  const float hw = FWidth / 2, hh = FHeight / 2;
  const QPointF corners[4] = {{0, 0}, {FWidth, 0}, {FWidth, FHeight}, {0, FHeight}};
  for (const QPointF& c : corners) {
    QVector3D p = m.map(QVector3D(float(c.x()) - hw, float(c.y()) - hh, 0));
    const float depth = d + p.z();
    if (depth <= 1.0f) return false;
    const float k = d / depth;
    src << c;
    dst << QPointF(cx + (p.x() - cx) * k, cy + (p.y() - cy) * k);
  }
  // Edge-on: the projected quad has (almost) no area.
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    const QPointF& a = dst[i];
    const QPointF& b = dst[(i + 1) % 4];
    area += a.x() * b.y() - b.x() * a.y();
  }
  if (std::abs(area) < 0.5) return false;
  if (!FTwoSide && area < 0) return false;  // the back face
  if (!QTransform::quadToQuad(src, dst, out)) return false;
  // A layer facing the viewer at depth 0 lies flat: keep its transform a plain translation
  // (rounding leaves a trace of perspective, which would send every frame down the slow,
  // projective drawing path).
  auto near = [](double v, double to) { return std::abs(v - to) < 1e-6; };
  if (near(out.m11(), 1) && near(out.m22(), 1) && near(out.m12(), 0) && near(out.m21(), 0) &&
      near(out.m13(), 0) && near(out.m23(), 0) && near(out.m33(), 1))
    out = QTransform::fromTranslate(std::round(out.dx() * 1e4) / 1e4, std::round(out.dy() * 1e4) / 1e4);
  return true;
}
