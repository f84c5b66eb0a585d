// Rendering to a picture on the offscreen platform: fills, opacity, clipping, hidden parts,
// picture fills, text, effects (and repaints of the part they reach), the turned layer, and
// no painting while nothing changes.
#include "SceneFixture.h"

#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxEffect.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxResources.h"
#include "platform/scene/TvxText.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Every read goes through an ARGB32 copy, so expected values can be written as plain 0xAARRGGBB
// whatever format the render came in; the whole image is converted on each call.
QRgb At(const QImage& img, int x, int y) {
  return img.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The stroke is turned off so only the fill shows, and interior pixels read back exactly as the
// fill colour.
TvxRectangle* Panel(SceneFixture& f, TvxObject* parent, QRectF r, TAlphaColor fill) {
  auto* p = f.Add<TvxRectangle>(parent);
  p->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
  p->Fill().SetColor(fill);
  p->Stroke().SetKind(vgBrushNone);
  return p;
}

int DifferentPixels(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  // -1 for a size mismatch keeps images of different sizes from ever counting as equal (0).
  if (x.size() != y.size()) return -1;
  int n = 0;
  for (int j = 0; j < x.height(); ++j)
    for (int i = 0; i < x.width(); ++i) n += x.pixel(i, j) != y.pixel(i, j);
  return n;
}

// QRect's right() and bottom() are inclusive: {0, 0, 300, 9} scans rows 0 to 8.
bool AnyInk(const QImage& img, QRect r) {
  const QImage a = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qAlpha(a.pixel(x, y)) != 0) return true;
  return false;
}

}  // namespace

TEST(Render, FillColourOpacityAndTransparentBackground) {
  SceneFixture f;
  Panel(f, f.layer, {10, 10, 50, 50}, 0xFF336699);
  auto* half = Panel(f, f.layer, {100, 10, 50, 50}, 0xFFFF0000);
  half->SetOpacity(0.5f);
  const QImage img = f.scene->RenderToImage();
  EXPECT_EQ(At(img, 30, 30), 0xFF336699u);
  EXPECT_EQ(qAlpha(At(img, 5, 5)), 0);  // nothing painted outside the objects
  const QRgb h = At(img, 120, 30);
  // Half opacity over a transparent background gives alpha 255 × 0.5 ≈ 128; red stays near 255,
  // with room for rounding.
  EXPECT_NEAR(qAlpha(h), 128, 2);
  EXPECT_NEAR(qRed(h), 255, 3);
}

TEST(Render, OpacityOfAParentReachesItsChildren) {
  SceneFixture f;
  // The page's fill has alpha 0, so only the child's green shows; 0.25 × 255 ≈ 64.
  auto* page = Panel(f, f.layer, {0, 0, 200, 100}, 0x00000000);
  Panel(f, page, {10, 10, 40, 40}, 0xFF00FF00);
  page->SetOpacity(0.25f);
  EXPECT_NEAR(qAlpha(At(f.scene->RenderToImage(), 20, 20)), 64, 2);
  page->SetVisible(false);
  EXPECT_EQ(qAlpha(At(f.scene->RenderToImage(), 20, 20)), 0);
}

TEST(Render, AClippingParentCutsItsChildAtItsEdge) {
  SceneFixture f;
  auto* holder = Panel(f, f.layer, {10, 10, 50, 50}, 0x00000000);
  // The child sits at x 40 to 99 and y 10 to 29 in the scene, and the holder ends at x 60, so (80,
  // 15) lies outside the holder and (50, 15) inside it.
  Panel(f, holder, {30, 0, 60, 20}, 0xFFFFFF00);
  EXPECT_EQ(At(f.scene->RenderToImage(), 80, 15), 0xFFFFFF00u);
  holder->SetClipChildren(true);
  const QImage img = f.scene->RenderToImage();
  EXPECT_EQ(qAlpha(At(img, 80, 15)), 0);
  EXPECT_EQ(At(img, 50, 15), 0xFFFFFF00u);
}

TEST(Render, PictureFillsStretchOrTile) {
  // Four 10 x 10 quarters: red, green / blue, white.
  QImage quad(20, 20, QImage::Format_ARGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      quad.setPixel(x, y, y < 10 ? (x < 10 ? 0xFFFF0000 : 0xFF00FF00) : (x < 10 ? 0xFF0000FF : 0xFFFFFFFF));
  SceneFixture f;
  auto* stretched = Panel(f, f.layer, {0, 0, 80, 80}, 0);
  stretched->Fill().SetBitmap(quad, vgWrapTileStretch);
  auto* tiled = Panel(f, f.layer, {100, 0, 80, 80}, 0);
  tiled->Fill().SetBitmap(quad, vgWrapTile);
  const QImage img = f.scene->RenderToImage();
  // Stretched to 80 × 80, each quarter covers 40 × 40: (10, 10) is red, (70, 10) green and (70,
  // 70) white.
  EXPECT_EQ(At(img, 10, 10), 0xFFFF0000u);
  EXPECT_EQ(At(img, 70, 70), 0xFFFFFFFFu);
  EXPECT_EQ(At(img, 70, 10), 0xFF00FF00u);
  EXPECT_EQ(At(img, 102, 2), 0xFFFF0000u);
  // The tile repeats every 20 px from x 100: x 125 is 5 px into the second tile and so red; (135,
  // 15) is 15 px in both ways, which is white.
  EXPECT_EQ(At(img, 125, 5), 0xFFFF0000u);  // the picture again, at its own size
  EXPECT_EQ(At(img, 135, 15), 0xFFFFFFFFu);
}

TEST(Render, TextInkStaysInItsRectangleOnTheNearSide) {
  SceneFixture f(300, 60);
  auto* t = f.Add<TvxText>();
  t->SetBounds(10, 10, 200, 40);
  t->SetText(QStringLiteral("Zolta 播放"));
  t->Fill().SetColor(vcWhite);
  t->SetFontSize(20);
  t->SetHorzTextAlign(vgTextAlignNear);
  t->SetWordWrap(false);
  const QImage img = f.scene->RenderToImage();
  // The box spans x 10 to 209 and y 10 to 49; the two empty regions are the rows above it and the
  // columns from 215 rightwards.
  EXPECT_TRUE(AnyInk(img, {10, 10, 60, 40}));
  EXPECT_FALSE(AnyInk(img, {0, 0, 300, 9}));
  EXPECT_FALSE(AnyInk(img, {215, 0, 85, 60}));
}

TEST(Render, AGlowShowsAroundTheObjectWhileItsTriggerHolds) {
  SceneFixture f;
  auto* b = Panel(f, f.layer, {60, 30, 40, 40}, 0xFFFFFFFF);
  auto* glow = f.Add<TvxGlowEffect>(b);
  glow->SetGlowColor(0xFFF69E2D);
  glow->SetSoftness(0.2f);
  // The trigger sets Enabled while the pointer is over b (x 60 to 99, y 30 to 69) and clears it
  // when the pointer leaves; (58, 50) is 2 px left of b, where only the glow can paint.
  glow->SetTrigger("IsMouseOver=true");
  glow->SetEnabled(false);
  EXPECT_EQ(qAlpha(At(f.scene->RenderToImage(), 58, 50)), 0);
  f.scene->PointerMove({80, 50});
  EXPECT_TRUE(glow->Enabled());
  EXPECT_GT(qAlpha(At(f.scene->RenderToImage(), 58, 50)), 0);
  f.scene->PointerMove({5, 5});
  EXPECT_FALSE(glow->Enabled());
}

// Effects are drawn exactly while they are children: taken out, freed, put back or added.
TEST(Render, AnEffectDrawsWhileItIsAChildOfItsObject) {
  SceneFixture f;
  auto* b = Panel(f, f.layer, {60, 30, 40, 40}, 0xFFFFFFFF);
  // (57, 50) lies 3 px left of b, so ink there can only come from a glow.
  auto glows = [&] { return qAlpha(At(f.scene->RenderToImage(), 57, 50)) > 0; };
  auto add = [&] {
    auto* g = f.Add<TvxGlowEffect>(b);
    g->SetGlowColor(0xFFF69E2D);
    g->SetSoftness(0.4f);
    return g;
  };
  EXPECT_FALSE(glows());
  TvxGlowEffect* glow = add();
  EXPECT_TRUE(glows());
  // Detaching the glow removes it from b's effect count as well as from the picture.
  glow->SetParent(nullptr);
  EXPECT_FALSE(glows());
  EXPECT_EQ(b->EffectCount(), 0);
  glow->SetParent(b);
  EXPECT_TRUE(glows());
  delete glow;
  EXPECT_FALSE(glows());
  add();
  f.Add<TvxShadowEffect>(b);
  EXPECT_EQ(b->EffectCount(), 2);
  EXPECT_TRUE(glows());
  // DeleteChildren frees both effects, the glow and the shadow, so the count drops back to 0.
  b->DeleteChildren();
  EXPECT_EQ(b->EffectCount(), 0);
  EXPECT_FALSE(glows());
}

// An effect's blur is kept while its object's picture stays the same: after each change the
// picture is the one a scene built in that state draws.
TEST(Render, AnEffectFollowsEveryChangeOfItsObjectsPicture) {
  struct State {
    QRectF box;
    TAlphaColor fill, shadow;
  };
  const auto build = [](SceneFixture& f, const State& s) {
    auto* b = Panel(f, f.layer, s.box, s.fill);
    auto* e = f.Add<TvxShadowEffect>(b);
    e->SetShadowColor(s.shadow);
    e->SetSoftness(0.6f);
    e->SetOpacity(1);
    return std::make_pair(b, e);
  };
  // Each state differs from the one before it in one respect only; the first repeats the built
  // state, so the first pass checks the case with no change.
  const State states[] = {
      {{40, 30, 40, 40}, 0xFFFFFFFF, 0xFF000000},
      {{90, 50, 40, 40}, 0xFFFFFFFF, 0xFF000000},  // moved only
      {{90, 50, 60, 20}, 0xFFFFFFFF, 0xFF000000},  // another outline
      {{90, 50, 60, 20}, 0x80FFFFFF, 0xFF000000},  // see-through
      {{90, 50, 60, 20}, 0x80FFFFFF, 0xFF0000FF},  // another shadow colour
  };
  SceneFixture f(240, 140);
  auto [box, effect] = build(f, states[0]);
  for (const State& s : states) {
    box->SetBounds(float(s.box.x()), float(s.box.y()), float(s.box.width()), float(s.box.height()));
    box->Fill().SetColor(s.fill);
    effect->SetShadowColor(s.shadow);
    // The fresh scene has no earlier picture to reuse, so it serves as the reference for this
    // state.
    SceneFixture fresh(240, 140);
    build(fresh, s);
    EXPECT_EQ(DifferentPixels(f.scene->RenderToImage(), fresh.scene->RenderToImage()), 0)
        << s.box.x() << "," << s.box.width() << " " << std::hex << s.fill << " " << s.shadow;
  }
}

// A repaint of the changed part only gives the picture a full repaint gives, also where
// effects reach far: the shadow a holder casts of a child that moves, and the shadow in the
// style of a control beside an object that changes.
TEST(Render, APartialRepaintMatchesAFullOneWhereWideShadowsReach) {
  auto full = [](SceneFixture& f) {
    // InvalidateSurface marks the whole layer, so the next render is a full repaint to compare the
    // partial one with.
    f.layer->InvalidateSurface();
    return f.scene->RenderToImage();
  };
  auto wide = [](TvxObject* parent) {
    auto* s = new TvxShadowEffect;
    // The shadow falls 40 px from its object, well outside the object's own rectangle.
    s->SetDistance(40);
    s->SetDirection(0);
    s->SetSoftness(0.5f);
    s->SetOpacity(1);
    s->SetShadowColor(0xFF00FF00);
    s->SetParent(parent);
    return s;
  };
  {
    SceneFixture f(200, 120);
    auto* holder = f.Add<TvxLayout>();
    holder->SetBounds(0, 0, 200, 120);
    // The shadow belongs to the holder, so when box moves from y 30 to y 60, the holder's shadow
    // of box moves too, far from box itself.
    wide(holder);
    auto* box = Panel(f, holder, {20, 30, 30, 30}, 0xFFFF0000);
    // This first render paints everything, so the render after the change repaints only the
    // changed part.
    f.scene->RenderToImage();
    box->SetPositionY(60);
    const QImage partial = f.scene->RenderToImage();
    EXPECT_EQ(DifferentPixels(partial, full(f)), 0);
  }
  {
    SceneFixture f(200, 100);
    TvxResources holder;
    holder.AddStyle("shadowed", [wide] {
      auto* root = new TvxLayout;
      auto* back = new TvxRectangle;
      back->SetStyleName("background");
      back->SetAlign(vaContents);
      back->Fill().SetColor(0xFF000000);
      back->Stroke().SetKind(vgBrushNone);
      back->SetParent(root);
      wide(back);
      return static_cast<TvxVisualObject*>(root);
    });
    f.layer->SetStyle(&holder);
    auto* control = f.Add<TvxVisualObject>();
    control->SetBounds(10, 30, 30, 30);
    control->SetResource("shadowed");
    // beside starts at x 75, where a shadow cast 40 px from the control (x 10 to 39) can fall, so
    // repainting beside must also redraw that shadow.
    auto* beside = Panel(f, f.layer, {75, 30, 20, 20}, 0xFF0000FF);
    f.scene->RenderToImage();
    beside->Fill().SetColor(0xFFFFFF00);
    const QImage partial = f.scene->RenderToImage();
    EXPECT_EQ(DifferentPixels(partial, full(f)), 0);
  }
}

TEST(Render, TheTurnedLayerIsDrawnInPerspectiveAndNotAtAllEdgeOn) {
  SceneFixture f(400, 200);
  Panel(f, f.layer, {0, 0, 400, 200}, 0xFF808080);
  EXPECT_EQ(At(f.scene->RenderToImage(), 3, 100), 0xFF808080u);
  f.layer->SetRotateAngleY(60);
  QImage img = f.scene->RenderToImage();
  // Turned 60°, the layer draws narrower: the left edge column is empty while the centre stays
  // opaque; at 90° it is edge-on and draws nothing.
  EXPECT_EQ(qAlpha(At(img, 3, 100)), 0);
  EXPECT_EQ(qAlpha(At(img, 200, 100)), 255);
  f.layer->SetRotateAngleY(90);
  EXPECT_FALSE(AnyInk(f.scene->RenderToImage(), {0, 0, 400, 200}));
}

TEST(Render, NothingIsPaintedWhileNothingChanges) {
  SceneFixture f;
  auto* r = Panel(f, f.layer, {10, 10, 50, 50}, 0xFF336699);
  f.scene->show();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const int frames = f.scene->FrameCount();
  EXPECT_GE(frames, 1);
  EXPECT_FALSE(f.scene->UpdatePending());
  t.restart();
  while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(f.scene->FrameCount(), frames);
  EXPECT_FALSE(f.scene->Clock().Ticking());
  r->Fill().SetColor(0xFF000000);
  EXPECT_TRUE(f.scene->UpdatePending());
  t.restart();
  while (f.scene->UpdatePending() && t.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // One change asks for exactly one more frame.
  EXPECT_EQ(f.scene->FrameCount(), frames + 1);
  // A change inside a hidden part asks for nothing.
  r->SetVisible(false);
  // This wait lets the repaint caused by hiding r finish, so that the next change is measured on
  // its own.
  t.restart();
  while (f.scene->UpdatePending() && t.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const int after = f.scene->FrameCount();
  r->Fill().SetColor(0xFFFFFFFF);
  EXPECT_FALSE(f.scene->UpdatePending());
  EXPECT_EQ(f.scene->FrameCount(), after);
}

TEST(Window, TransparencyMakesAFramelessTranslucentTopLevel) {
  SceneFixture f(550, 330);
  f.scene->SetFillColor(0x00000000);
  f.scene->SetTransparency(true);
  EXPECT_TRUE(f.scene->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(f.scene->testAttribute(Qt::WA_TranslucentBackground));
  f.scene->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.scene->isVisible());
  // What the scene does not paint stays fully transparent.
  const QImage shot = f.scene->grab().toImage();
  EXPECT_EQ(qAlpha(At(shot, 5, 5)), 0);
}

namespace {
class CountingBox : public TvxRectangle {
 public:
  // The count is shared by every instance, so it is reset before the render it measures.
  static inline int painted = 0;

 protected:
  void Paint(QPainter& c, const QRectF& r) override {
    ++painted;
    TvxRectangle::Paint(c, r);
  }
};
}  // namespace

TEST(Render, AClippedColumnPaintsOnlyTheRowsInView) {
  SceneFixture f(200, 100);
  auto* view = Panel(f, f.layer, {0, 0, 200, 100}, 0);
  view->SetClipChildren(true);
  for (int i = 0; i < 1000; ++i) {
    auto* row = f.Add<CountingBox>(view);
    row->SetBounds(0, 20.0f * i, 200, 20);
  }
  CountingBox::painted = 0;
  f.scene->RenderToImage();
  EXPECT_GE(CountingBox::painted, 5);
  // The view is 100 px high and the rows are 20 px, so rows 0 to 4 fill it; the upper bound allows
  // for rows touching the edge, such as row 5 at y 100.
  EXPECT_LE(CountingBox::painted, 7);  // the five in view and their neighbours at the edge
}

TEST(RealClock, LoopsRestWhileTheWindowIsHidden) {
  SceneFixture f;
  // The clock runs on real time here, so a looping animation would keep it ticking unless
  // something stops it.
  f.scene->Clock().SetManual(false);
  auto* disc = f.Add<TvxRectangle>();
  auto* spin = f.Add<TvxFloatAnimation>(disc);
  spin->SetPropertyName("RotateAngle");
  spin->SetStopValue(360);
  spin->SetDuration(2);
  spin->SetLoop(true);
  spin->Start();
  QElapsedTimer t;
  t.start();
  while (f.scene->Clock().Ticking() && t.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The clock stops while the window is hidden, but the animation itself still counts as running.
  EXPECT_FALSE(f.scene->Clock().Ticking());  // the window is not shown
  EXPECT_TRUE(spin->Running());
  f.scene->show();
  EXPECT_TRUE(f.scene->Clock().Ticking());
  const float before = disc->RotateAngle();
  t.restart();
  while (disc->RotateAngle() == before && t.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_NE(disc->RotateAngle(), before);
  // Once the only animated object is hidden, the clock stops again even though the window is
  // shown.
  disc->SetVisible(false);  // hidden object: the loop rests again
  t.restart();
  while (f.scene->Clock().Ticking() && t.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(f.scene->Clock().Ticking());
}
