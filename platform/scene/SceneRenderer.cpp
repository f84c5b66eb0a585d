// Painting of the scene: 2-D subtrees with opacity, clipping, styles and effects; GUI layers
// through a kept picture of their surface, drawn with the layer's perspective.
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/ServerFrames.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxEffect.h"
#include "platform/scene/TvxVisualObject.h"
#include "platform/system/ThreadHelper.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Qt's raster engine hands a fill or blend of 96 rows or more to its thread pool; for the
// small areas a frame repaints the hand-offs cost more than the work. Areas are painted in
// bands of fewer rows.
constexpr int kBandRows = 64;

template <class F>
void InBands(const QRect& area, int rows, F paint) {
  for (int y = area.top(); y <= area.bottom(); y += rows)
    paint(QRect(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y)));
}

// The same over an area in units of a surface of dpr device pixels a unit: bands of device
// rows, each given as its part of the area.
template <class F>
void InDeviceBands(const QRectF& area, qreal dpr, F paint) {
  const QRect rows = QTransform::fromScale(dpr, dpr).mapRect(area).toAlignedRect();
  InBands(rows, kBandRows, [&](const QRect& band) {
    paint(QRectF(band.x() / dpr, band.y() / dpr, band.width() / dpr, band.height() / dpr) & area);
  });
}

// Which part of a surface a paint draws, around a turning object: all of it, what lies under
// the object (drawn before it), what lies over it (drawn after it), or the object alone.
struct TurnFilter {
  enum Part { kAll, kUnder, kOver, kAlone } part = kAll;
  const TvxVisualObject* object = nullptr;
  std::vector<const TvxObject*> holders;  // the object's parents up to its surface
  bool passed = false;                    // the object's place in the order was reached

  bool Holds(const TvxObject* o) const {
    return std::find(holders.begin(), holders.end(), o) != holders.end();
  }
  // An object (not a holder) that this part leaves out.
  bool Skips(const TvxVisualObject* o) {
    if (part == kAll) return false;
    if (o == object) {
      passed = true;
      return part != kAlone;
    }
    if (Holds(o)) return false;
    return part == kAlone || (part == kUnder) == passed;
  }
  // A holder left out (clipped away, hidden) holds the object's place in the order.
  void Reached(const TvxVisualObject* o) {
    if (part != kAll && Holds(o)) passed = true;
  }
};
TurnFilter g_turn;

}  // namespace

class SceneRenderer {
 public:
  static void PaintContent(QPainter& p, TvxVisualObject* o, const QRectF& visible) {
    // A holder's own drawing lies under what it holds, its after-paint over it.
    const bool holder = g_turn.part != TurnFilter::kAll && g_turn.Holds(o);
    const bool own = !holder || g_turn.part == TurnFilter::kUnder;
    const bool after = !holder || g_turn.part == TurnFilter::kOver;
    if (own) {
      if (TvxVisualObject* s = o->FStyleRoot) TvxVisualObject::PaintChild(p, s, visible);
      o->Paint(p, o->LocalRect());
    }
    o->PaintChildren(p, visible);
    if (after) o->AfterPaint(p, o->LocalRect());
  }

  // Paints the surface's objects within area in the part of the turn filter.
  static void PaintPart(QPainter& p, TdxGUIObjectLayer* layer, const QRectF& area,
                        TurnFilter::Part part) {
    g_turn.part = part;
    g_turn.passed = false;
    for (TvxObject* c : layer->ChildList())
      if (auto* v = AsVisual(c)) TvxVisualObject::PaintChild(p, v, area);
    g_turn.part = TurnFilter::kAll;
  }

  // What lies under or over the turning object within its square, on a clear picture.
  static QImage TurnPicture(TdxGUIObjectLayer* layer, const QRectF& area, qreal dpr,
                            TurnFilter::Part part, QPainter::RenderHints hints) {
    const QRect px = QTransform::fromScale(dpr, dpr).mapRect(area).toAlignedRect();
    QImage img(px.size(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(hints);
    p.translate(-area.topLeft());
    InDeviceBands(area, dpr, [&](const QRectF& part_) {
      p.setClipRect(part_);
      PaintPart(p, layer, part_, part);
    });
    return img;
  }

  // A frame of the turning object: the picture under it, the object, the picture over it;
  // a step that came round before is that frame again.
  static void PaintTurn(QPainter& p, TdxGUIObjectLayer* layer, qreal dpr) {
    TdxGUIObjectLayer::Turn& turn = layer->FTurn;
    TvxVisualObject* o = turn.object.get();
    const QRectF area = turn.area & QRectF(0, 0, layer->Width(), layer->Height());
    if (!o || area.isEmpty()) return;
    g_turn.object = o;
    g_turn.holders.clear();
    for (TvxObject* h = o->Parent(); h && h != layer; h = h->Parent()) g_turn.holders.push_back(h);
    if (turn.under.isNull() || turn.over.isNull()) {
      turn.under = TurnPicture(layer, area, dpr, TurnFilter::kUnder, p.renderHints());
      turn.over = TurnPicture(layer, area, dpr, TurnFilter::kOver, p.renderHints());
    }
    const int step = o->TurnStep(o->LocalToAbsolute());
    const auto kept = step < 0 ? turn.frames.end() : turn.frames.find(step);
    InDeviceBands(area, dpr, [&](const QRectF& part) {
      p.setClipRect(part);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      if (kept != turn.frames.end()) {
        p.drawImage(area.topLeft(), kept->second);
        return;
      }
      p.drawImage(area.topLeft(), turn.under);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      PaintPart(p, layer, part, TurnFilter::kAlone);
      p.drawImage(area.topLeft(), turn.over);
    });
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g_turn.object = nullptr;
    if (step >= 0 && kept == turn.frames.end()) {
      const QRect px = QTransform::fromScale(dpr, dpr).mapRect(area).toAlignedRect();
      QImage frame = layer->FCache.copy(px);
      frame.setDevicePixelRatio(dpr);
      turn.frames.emplace(step, std::move(frame));
    }
  }

  static void PaintObject(QPainter& p, TvxVisualObject* o, const QRectF& visible) {
    if (!o->Visible() || o->Opacity() <= 0) return;
    o->EnsureStyle();
    QRectF vis = visible;
    if (o->ClipChildren()) {
      vis &= o->LocalRect();
      if (vis.isEmpty()) return g_turn.Reached(o);
    }
    p.save();
    p.setOpacity(p.opacity() * o->PaintOpacity());
    if (o->ClipChildren()) p.setClipRect(o->LocalRect(), Qt::IntersectClip);
    // Effects are counted as they join: an object with many children (a list's column) is
    // not searched for them.
    std::vector<const TvxEffect*> effects;
    int left = o->EffectCount();
    for (auto it = o->ChildList().begin(); left > 0 && it != o->ChildList().end(); ++it) {
      if (!(*it)->IsEffect()) continue;
      --left;
      if (auto* e = static_cast<TvxEffect*>(*it); e->Enabled() && e->Visible()) effects.push_back(e);
    }
    if (effects.empty()) {
      PaintContent(p, o, vis);
    } else {
      float m = 0;
      for (auto* e : effects) m = std::max(m, e->Margin());
      const QRectF area = o->LocalRect().adjusted(-m, -m, m, m);
      QImage img(int(std::ceil(area.width())), int(std::ceil(area.height())),
                 QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      {
        QPainter ip(&img);
        ip.setRenderHints(p.renderHints());
        ip.translate(-area.topLeft());
        PaintContent(ip, o, area);
      }
      for (auto* e : effects) e->PaintBehind(p, img, area.topLeft());
      p.drawImage(area.topLeft(), img);
    }
    p.restore();
  }

  // Brings the layer's kept surface up to date where it changed; a turn it keeps for a paint
  // that shows its square (shown: the part of the surface the paint shows).
  static void PaintLayerSurface(TdxGUIObjectLayer* layer, qreal dpr, const QRectF& shown) {
    const QSize size(int(std::ceil(layer->Width() * dpr)), int(std::ceil(layer->Height() * dpr)));
    if (layer->FCache.size() != size || layer->FCache.devicePixelRatio() != dpr) {
      layer->FCache = QImage(size, QImage::Format_ARGB32_Premultiplied);
      layer->FCache.setDevicePixelRatio(dpr);
      layer->FCacheValid = false;
    }
    const QRectF whole(0, 0, layer->Width(), layer->Height());
    QRectF dirty = layer->FCacheValid ? (layer->FDirty & whole) : whole;
    layer->FDirty = QRectF();
    if (!layer->FCacheValid) layer->DropTurnPictures();
    const bool turned = layer->FTurn.pending && !dirty.contains(layer->FTurn.area) &&
                        shown.intersects(layer->FTurn.area);
    if (turned || dirty.contains(layer->FTurn.area)) layer->FTurn.pending = false;
    if (layer->FCacheValid && dirty.isEmpty() && !turned) return;
    QPainter p(&layer->FCache);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Bands in device rows; the surface's units may be scaled.
    InDeviceBands(dirty, dpr, [&](const QRectF& part) {
      p.setClipRect(part);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(part, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      for (TvxObject* c : layer->ChildList())
        if (auto* v = AsVisual(c)) TvxVisualObject::PaintChild(p, v, part);
    });
    if (turned) PaintTurn(p, layer, dpr);
    layer->FCacheValid = true;
  }

  static void Paint3D(QPainter& p, TvxObject* o, qreal dpr, float opacity) {
    if (!o->Visible()) return;
    if (auto* layer = dynamic_cast<TdxGUIObjectLayer*>(o)) {
      QTransform t;
      if (!layer->SurfaceToScene(t) || layer->Opacity() <= 0) return;
      QRectF shown(0, 0, layer->Width(), layer->Height());
      if (p.hasClipping() && t.type() <= QTransform::TxScale)
        shown &= t.inverted().mapRect(p.clipBoundingRect()).adjusted(-2, -2, 2, 2);
      PaintLayerSurface(layer, dpr, shown);
      p.save();
      p.setOpacity(opacity * layer->Opacity());
      p.setTransform(t, true);
      p.setRenderHint(QPainter::SmoothPixmapTransform, !t.isTranslating() || t.isRotating());
      p.drawImage(QPointF(0, 0), layer->FCache);
      p.restore();
      return;
    }
    if (auto* v = dynamic_cast<TvxVisualObject*>(o)) {
      TvxVisualObject::PaintChild(p, v, QRectF(p.window()));
      return;
    }
    float op = opacity;
    if (auto* d = dynamic_cast<TdxVisualObject*>(o)) op *= d->Opacity();
    for (TvxObject* c : o->ChildList()) Paint3D(p, c, dpr, op);
  }
};

void TvxVisualObject::PaintChild(QPainter& Canvas, TvxVisualObject* c, const QRectF& visible) {
  if (g_turn.Skips(c)) return;
  if (!c->Visible() || c->Opacity() <= 0) return g_turn.Reached(c);
  const QTransform t = c->LocalToParent();
  QRectF cv;
  if (c->RotateAngle() == 0) {
    cv = visible.translated(-c->Position().X, -c->Position().Y);
  } else {
    cv = t.inverted().mapRect(visible);
  }
  const bool leaf = !c->HasVisualChildren();
  if (leaf || c->ClipChildren()) {
    const float m = c->PaintMargin();
    if (!cv.intersects(c->LocalRect().adjusted(-m, -m, m, m))) return g_turn.Reached(c);
  }
  Canvas.save();
  Canvas.setTransform(t, true);
  SceneRenderer::PaintObject(Canvas, c, cv);
  Canvas.restore();
}

void TvxVisualObject::PaintChildren(QPainter& Canvas, const QRectF& AVisible) {
  for (TvxObject* c : ChildList())
    if (auto* v = AsVisual(c)) PaintChild(Canvas, v, AVisible);
}

void TdxScene::PaintScene(QPainter& p, const QRectF& area) {
  PaintArea(p, area);
  ++FFrames;
}

void TdxScene::PaintArea(QPainter& p, const QRectF& area) {
  UpdateScene();
  FAllDirty = false;  // from here on changes are noted one by one
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  InBands(area.toAlignedRect(), std::max(1, int(kBandRows / dpr)),
          [&](const QRect& band) { PaintBand(p, QRectF(band) & area); });
}

void TdxScene::PaintBand(QPainter& p, const QRectF& dirty) {
  p.save();
  p.setClipRect(dirty);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const TAlphaColor c = FFillColor;
  p.fillRect(dirty, QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24)));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  for (TvxObject* o : FRoot->ChildList()) SceneRenderer::Paint3D(p, o, dpr, 1.0f);
  p.restore();
}

QImage TdxScene::RenderToImage() {
  QImage img(size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  PaintScene(p, QRectF(rect()));
  return img;
}

void TdxScene::paintEvent(QPaintEvent* e) {
  FUpdatePending = false;
  FUpdateWhole = false;
  // Something else changed where a turn was shown from the server, or the window was
  // uncovered: its kept pictures may no longer be what a paint shows.
  if (FServer && e->region().intersects(FServerSquare)) FServer->Clear();
  FServerAhead -= e->region();
  platform::RunGuarded([&] {
    QPainter p(this);
    PaintScene(p, QRectF(e->rect()));
  });
}
