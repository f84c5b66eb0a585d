// Animations on the scene's clock: Penner's curves, waiting, hidden objects, the GUI layer's
// flip with its angle rule, loops, stops, colours, and a clock that rests when nothing moves.
#include "SceneFixture.h"

#include "platform/scene/Easing.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxRectangle.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct EaseCase {
  TvxInterpolationType kind;
  TvxAnimationType type;
  double at[4];  // a move from 10 by 30 over 2 s, read at 0.4, 0.7, 1.0 and 1.6 s
};

// Values of Penner's equations, worked out apart from the code under test.
const EaseCase kPenner[] = {
    {vgInterpolationLinear, vgAnimationIn, {16.0000000, 20.5000000, 25.0000000, 34.0000000}},
    {vgInterpolationLinear, vgAnimationOut, {16.0000000, 20.5000000, 25.0000000, 34.0000000}},
    {vgInterpolationLinear, vgAnimationInOut, {16.0000000, 20.5000000, 25.0000000, 34.0000000}},
    {vgInterpolationQuadratic, vgAnimationIn, {11.2000000, 13.6750000, 17.5000000, 29.2000000}},
    {vgInterpolationQuadratic, vgAnimationOut, {20.8000000, 27.3250000, 32.5000000, 38.8000000}},
    {vgInterpolationQuadratic, vgAnimationInOut, {12.4000000, 17.3500000, 25.0000000, 37.6000000}},
    {vgInterpolationCubic, vgAnimationIn, {10.2400000, 11.2862500, 13.7500000, 25.3600000}},
    {vgInterpolationCubic, vgAnimationOut, {24.6400000, 31.7612500, 36.2500000, 39.7600000}},
    {vgInterpolationCubic, vgAnimationInOut, {10.9600000, 15.1450000, 25.0000000, 39.0400000}},
    {vgInterpolationQuartic, vgAnimationIn, {10.0480000, 10.4501875, 11.8750000, 22.2880000}},
    {vgInterpolationQuartic, vgAnimationOut, {27.7120000, 34.6448125, 38.1250000, 39.9520000}},
    {vgInterpolationQuartic, vgAnimationInOut, {10.3840000, 13.6015000, 25.0000000, 39.6160000}},
    {vgInterpolationQuintic, vgAnimationIn, {10.0096000, 10.1575656, 10.9375000, 19.8304000}},
    {vgInterpolationQuintic, vgAnimationOut, {30.1696000, 36.5191281, 39.0625000, 39.9904000}},
    {vgInterpolationQuintic, vgAnimationInOut, {10.1536000, 12.5210500, 25.0000000, 39.8464000}},
    {vgInterpolationSinusoidal, vgAnimationIn, {11.4683045, 14.4207951, 18.7867966, 30.7294902}},
    {vgInterpolationSinusoidal, vgAnimationOut, {19.2705098, 25.6749569, 31.2132034, 38.5316955}},
    {vgInterpolationSinusoidal, vgAnimationInOut, {12.8647451, 18.1901425, 25.0000000, 37.1352549}},
    {vgInterpolationExponential, vgAnimationIn, {10.1171875, 10.3314563, 10.9375000, 17.5000000}},
    {vgInterpolationExponential, vgAnimationOut, {32.5000000, 37.3483496, 39.0625000, 39.8828125}},
    {vgInterpolationExponential, vgAnimationInOut, {10.2343750, 11.8750000, 25.0000000, 39.7656250}},
    {vgInterpolationCircular, vgAnimationIn, {10.6061231, 11.8975090, 14.0192379, 22.0000000}},
    {vgInterpolationCircular, vgAnimationOut, {28.0000000, 32.7980262, 35.9807621, 39.3938769}},
    {vgInterpolationCircular, vgAnimationInOut, {11.2522729, 14.2878574, 25.0000000, 38.7477271}},
    {vgInterpolationElastic, vgAnimationIn, {9.9414062, 10.1657282, 9.5312500, 6.2500000}},
    {vgInterpolationElastic, vgAnimationOut, {43.7500000, 38.6741748, 40.4687500, 40.0585938}},
    {vgInterpolationElastic, vgAnimationInOut, {9.8828125, 9.0625000, 25.0000000, 40.1171875}},
    {vgInterpolationBack, vgAnimationIn, {8.6064832, 7.2216008, 7.3690750, 18.8259328}},
    {vgInterpolationBack, vgAnimationOut, {31.1740672, 39.3098843, 42.6309250, 41.3935168}},
    {vgInterpolationBack, vgAnimationInOut, {7.2233303, 9.4232246, 25.0000000, 42.7766697}},
    {vgInterpolationBounce, vgAnimationIn, {11.8000000, 15.0203125, 17.0312500, 30.9250000}},
    {vgInterpolationBounce, vgAnimationOut, {19.0750000, 37.7921875, 32.9687500, 38.2000000}},
    {vgInterpolationBounce, vgAnimationInOut, {13.4125000, 14.7906250, 25.0000000, 36.5875000}},
};
const double kTimes[4] = {0.4, 0.7, 1.0, 1.6};

// Moves the hand-driven clock on by one frame each time the event loop runs, for at most
// `limit` frames, so that a wait in the code under test always ends.
struct ClockDriver {
  ClockDriver(TdxScene& s, double step, int limit = 2000) : scene(s) {
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [this, step, limit] {
      if (++frames > limit) {
        scene.SetTerminating();
        timer.stop();
        return;
      }
      scene.Clock().Advance(step);
    });
    timer.start();
  }
  TdxScene& scene;
  QTimer timer;
  int frames = 0;
};

}  // namespace

TEST(Easing, EveryInterpolationMatchesPennersValues) {
  for (const EaseCase& c : kPenner) {
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(vgInterpolate(c.kind, c.type, kTimes[i], 10, 30, 2), c.at[i], 1e-6)
          << "interpolation " << c.kind << " type " << c.type << " at " << kTimes[i];
    EXPECT_NEAR(vgInterpolate(c.kind, c.type, 0, 10, 30, 2), 10, 1e-9);
    EXPECT_NEAR(vgInterpolate(c.kind, c.type, 2, 10, 30, 2), 40, 1e-9);
  }
}

TEST(FloatAnimation, FollowsTheCurveOnTheScenesClock) {
  for (const EaseCase& c : kPenner) {
    SceneFixture f;
    auto* r = f.Add<TvxRectangle>();
    auto* a = f.Add<TvxFloatAnimation>(r);
    a->SetPropertyName("position.x");
    a->SetStartValue(10);
    a->SetStopValue(40);
    a->SetDuration(2);
    a->SetInterpolation(c.kind);
    a->SetAnimationType(c.type);
    int finished = 0;
    a->OnFinish = [&](TvxObject* s) { EXPECT_EQ(s, a); ++finished; };
    a->Start();
    double now = 0;
    for (int i = 0; i < 4; ++i) {
      f.scene->Clock().Advance(kTimes[i] - now);
      now = kTimes[i];
      EXPECT_NEAR(r->Position().X, c.at[i], 1e-4) << c.kind << "/" << c.type << " at " << now;
    }
    f.scene->Clock().Advance(0.5);
    EXPECT_FLOAT_EQ(r->Position().X, 40);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(a->Running());
  }
}

TEST(AnimateFloatWait, ReturnsAfterTheDurationWhileQueuedWorkRuns) {
  SceneFixture f;
  auto* r = f.Add<TvxRectangle>();
  bool otherWorkRan = false;
  QTimer::singleShot(0, [&] { otherWorkRan = true; });
  ClockDriver drive(*f.scene, 0.01);
  const double start = f.scene->Clock().Now();
  r->AnimateFloatWait("Opacity", 0, 0.5);
  EXPECT_GE(f.scene->Clock().Now() - start, 0.5 - 1e-9);
  EXPECT_LT(f.scene->Clock().Now() - start, 0.6);
  EXPECT_FLOAT_EQ(r->Opacity(), 0);
  EXPECT_TRUE(otherWorkRan);
  EXPECT_EQ(r->ChildrenCount(), 0);  // the animation is gone
  EXPECT_FALSE(f.scene->Terminating());
}

TEST(AnimateFloat, FreesItselfAtTheEnd) {
  SceneFixture f;
  auto* r = f.Add<TvxRectangle>();
  r->AnimateFloat("Position.Y", 50, 0.2, vgAnimationOut, vgInterpolationBack);
  ASSERT_EQ(r->ChildrenCount(), 1);
  f.Run(0.1);
  EXPECT_GT(r->Position().Y, 25);  // Out-Back runs ahead of linear
  f.Run(0.15);
  EXPECT_FLOAT_EQ(r->Position().Y, 50);
  EXPECT_EQ(r->ChildrenCount(), 0);
}

TEST(HiddenObjects, AnimationsOfAHiddenObjectNeverStart) {
  SceneFixture f;
  auto* page = f.Add<TvxRectangle>();
  auto* disc = f.Add<TvxRectangle>(page);
  auto* spin = f.Add<TvxFloatAnimation>(disc);
  spin->SetPropertyName("RotateAngle");
  spin->SetStopValue(360);
  spin->SetDuration(2);
  spin->SetLoop(true);
  int finished = 0;
  spin->OnFinish = [&](TvxObject*) { ++finished; };
  disc->SetVisible(false);
  spin->Start();
  EXPECT_FALSE(spin->Running());
  disc->AnimateFloat("Position.X", 80, 0.4);
  disc->AnimateFloatWait("Position.X", 80, 0.4);  // returns at once
  EXPECT_EQ(disc->ChildrenCount(), 1);            // only the spin itself
  // A hidden parent hides the object just as well.
  disc->SetVisible(true);
  page->SetVisible(false);
  spin->Start();
  EXPECT_FALSE(spin->Running());
  f.Run(1);
  EXPECT_EQ(disc->RotateAngle(), 0);
  EXPECT_EQ(disc->Position().X, 0);
  EXPECT_EQ(finished, 0);
  // Shown, the same start runs.
  page->SetVisible(true);
  spin->Start();
  f.Run(0.5);
  EXPECT_NEAR(disc->RotateAngle(), 90, 1e-3);
}

TEST(HiddenObjects, AnObjectShownInsideAHiddenPartTakesItsEndValuesAtOnce) {
  SceneFixture f;
  auto* page = f.Add<TvxRectangle>();
  auto* list = f.Add<TvxRectangle>(page);
  list->SetOpacity(0);
  list->SetPositionX(520);
  auto* slide = f.Add<TvxFloatAnimation>(list);
  slide->SetPropertyName("Position.Y");
  slide->SetStartValue(0);
  slide->SetStopValue(30);
  slide->SetDuration(2);
  int finished = 0;
  slide->OnFinish = [&](TvxObject*) { ++finished; };
  page->SetVisible(false);
  list->AnimateFloatWait("Opacity", 1, 0.4f);  // returns at once, at the end value
  EXPECT_FLOAT_EQ(list->Opacity(), 1);
  list->AnimateFloat("Position.X", 0, 0.5f);
  EXPECT_FLOAT_EQ(list->Position().X, 0);
  list->AnimateColor("Fill.Color", "#FF102030");
  EXPECT_EQ(list->Fill().Color(), 0xFF102030u);
  slide->Start();
  EXPECT_FALSE(slide->Running());
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(list->Position().Y, 30);
  EXPECT_EQ(list->ChildrenCount(), 1);  // only the slide: the others freed themselves
  EXPECT_EQ(f.scene->RunningAnimations(), 0);
  // A run under way when the part is hidden goes on to its end.
  page->SetVisible(true);
  list->AnimateFloat("Opacity", 0, 1);
  f.Run(0.5);
  page->SetVisible(false);
  f.Run(0.6);
  EXPECT_FLOAT_EQ(list->Opacity(), 0);
  EXPECT_EQ(f.scene->RunningAnimations(), 0);
}

TEST(Loops, RunOnUntilStoppedWhereTheyStandOrAtTheEnd) {
  SceneFixture f;
  auto* disc = f.Add<TvxRectangle>();
  auto* spin = f.Add<TvxFloatAnimation>(disc);
  spin->SetPropertyName("RotateAngle");
  spin->SetStartValue(0);
  spin->SetStopValue(360);
  spin->SetDuration(2);
  spin->SetLoop(true);
  spin->Start();
  f.scene->Clock().Advance(2.5);
  EXPECT_NEAR(disc->RotateAngle(), 90, 1e-3);
  EXPECT_TRUE(spin->Running());
  spin->StopAtCurrent();
  f.scene->Clock().Advance(0.5);
  EXPECT_NEAR(disc->RotateAngle(), 90, 1e-3);
  spin->Start();  // starts again from its start value
  f.scene->Clock().Advance(1);
  EXPECT_NEAR(disc->RotateAngle(), 180, 1e-3);
  spin->Stop();
  EXPECT_NEAR(disc->RotateAngle(), 360, 1e-3);
}

TEST(ColorAnimation, MovesEachChannelToTheTarget) {
  SceneFixture f;
  auto* panel = f.Add<TvxRectangle>();
  panel->Fill().SetColor(0x00000000);
  panel->AnimateColor("Fill.Color", "#64000000", 0.2);
  f.scene->Clock().Advance(0.1);
  EXPECT_EQ(panel->Fill().Color(), 0x32000000u);
  f.scene->Clock().Advance(0.2);
  EXPECT_EQ(panel->Fill().ColorText(), "#64000000");
  EXPECT_EQ(panel->ChildrenCount(), 0);
}

TEST(LayerFlip, TurnsToNinetyThenFromTwoSeventyAndReadsZero) {
  SceneFixture f(550, 330);
  TdxGUIObjectLayer* layer = f.layer;
  ClockDriver drive(*f.scene, 1.0 / 60);
  layer->AnimateFloat("Position.Z", 300, 0.3);
  layer->AnimateFloatWait("RotateAngle.Y", 90, 0.3);
  EXPECT_FLOAT_EQ(layer->RotateAngle().Y, 90);
  layer->SetRotateAngleY(270);
  layer->AnimateFloat("Position.Z", 0, 0.3);
  layer->AnimateFloat("RotateAngle.Y", 360, 0.3);
  layer->AnimateFloatWait("Opacity", 1, 0.35);  // waits past the end of both
  EXPECT_EQ(layer->RotateAngle().Y, 0);
  EXPECT_EQ(layer->Position().Z, 0);
  // Every flip turns the same way.
  layer->AnimateFloatWait("RotateAngle.Y", 90, 0.3);
  EXPECT_FLOAT_EQ(layer->RotateAngle().Y, 90);
}

TEST(LayerFlip, ASecondFlipTakesOverFromTheCurrentValues) {
  SceneFixture f(550, 330);
  TdxGUIObjectLayer* layer = f.layer;
  layer->SetRotateAngleY(270);
  layer->AnimateFloat("RotateAngle.Y", 360, 0.3);
  layer->AnimateFloat("Position.Z", 0, 0.3);
  layer->SetPositionZ(300);
  f.scene->Clock().Advance(0.15);
  const float y = layer->RotateAngle().Y;
  EXPECT_NEAR(y, 315, 1e-3);
  // The new flip stops the running animation of the same property where it stands.
  layer->AnimateFloat("RotateAngle.Y", 90, 0.3);
  EXPECT_FLOAT_EQ(layer->RotateAngle().Y, y);
  int running = 0;
  for (TvxObject* c : layer->ChildList())
    if (auto* a = dynamic_cast<TvxAnimation*>(c); a && a->Running() && a->Animates("rotateangle.y"))
      ++running;
  EXPECT_EQ(running, 1);
  f.scene->Clock().Advance(0.3);
  EXPECT_FLOAT_EQ(layer->RotateAngle().Y, 90);
}

TEST(LayerAngles, StayWithinZeroAndThreeSixty) {
  SceneFixture f;
  f.layer->SetRotateAngleY(360);
  EXPECT_EQ(f.layer->RotateAngle().Y, 0);
  f.layer->SetRotateAngleY(-90);
  EXPECT_EQ(f.layer->RotateAngle().Y, 270);
  f.layer->SetRotateAngleX(725);
  EXPECT_EQ(f.layer->RotateAngle().X, 5);
}

TEST(RealClock, TicksOnlyWhileSomethingAnimates) {
  SceneFixture f;
  f.scene->Clock().SetManual(false);
  auto* r = f.Add<TvxRectangle>();
  EXPECT_FALSE(f.scene->Clock().Ticking());
  r->AnimateFloat("Opacity", 0, 0.05);
  EXPECT_TRUE(f.scene->Clock().Ticking());
  QElapsedTimer t;
  t.start();
  while (r->ChildrenCount() > 0 && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(r->ChildrenCount(), 0);
  EXPECT_FLOAT_EQ(r->Opacity(), 0);
  EXPECT_FALSE(f.scene->Clock().Ticking());
}

TEST(AnimateFloatWait, EndsWhenTheObjectIsHiddenOrFreedMeanwhile) {
  SceneFixture f;
  f.scene->Clock().SetManual(false);
  auto* r = f.Add<TvxRectangle>();
  QTimer::singleShot(10, [&] { r->SetVisible(false); });
  r->AnimateFloatWait("Opacity", 0, 0.1f);  // real time: ends on its own, hidden or not
  EXPECT_FLOAT_EQ(r->Opacity(), 0);
  r->SetVisible(true);
  auto* doomed = f.Add<TvxRectangle>();
  QTimer::singleShot(10, [&] { delete doomed; });
  doomed->AnimateFloatWait("Opacity", 0, 30);  // its object goes: the wait ends at once
  EXPECT_EQ(f.layer->ChildrenCount(), 1);
}

// An object taken out of the tree with its animation running may be freed after the scene.
TEST(Animations, ARunningAnimationTakenOutOfTheTreeOutlivesTheScene) {
  TvxRectangle* r = nullptr;
  {
    SceneFixture f;
    r = f.Add<TvxRectangle>();
    r->AnimateFloat("Opacity", 0, 1);
    ASSERT_EQ(f.scene->RunningAnimations(), 1);
    r->SetParent(nullptr);
  }
  delete r;  // its animation goes with it and finds no scene to tell
}

TEST(Triggers, AnInverseTriggerRunsBackFromTheStopValue) {
  SceneFixture f;
  auto* thumb = f.Add<TvxRectangle>();
  thumb->SetBounds(0, 0, 20, 20);
  thumb->Fill().SetColorText("#FFF4BB40");
  auto* hot = f.Add<TvxColorAnimation>(thumb);
  hot->SetPropertyName("Fill.Color");
  hot->SetStartValue("#FFF4BB40");
  hot->SetStopValue("#FFF9DDA2");
  hot->SetDuration(0.1f);
  hot->SetTrigger("IsMouseOver=true");
  hot->SetTriggerInverse("IsMouseOver=false");
  f.scene->PointerMove({10, 10});
  f.scene->Clock().Advance(0.2);
  EXPECT_EQ(thumb->Fill().ColorText(), "#FFF9DDA2");
  f.scene->PointerMove({100, 50});
  EXPECT_EQ(thumb->Fill().ColorText(), "#FFF9DDA2");  // goes back from the stop value
  f.scene->Clock().Advance(0.05);
  EXPECT_EQ(thumb->Fill().Color(), vgInterpolateColor(0xFFF9DDA2, 0xFFF4BB40, 0.5f));
  f.scene->Clock().Advance(0.1);
  EXPECT_EQ(thumb->Fill().ColorText(), "#FFF4BB40");
  EXPECT_FALSE(hot->Inverse());  // the setting itself is unchanged
}

TEST(Animations, AutoReverseAndDelay) {
  SceneFixture f;
  auto* r = f.Add<TvxRectangle>();
  auto* a = f.Add<TvxFloatAnimation>(r);
  a->SetPropertyName("Position.X");
  a->SetStartValue(0);
  a->SetStopValue(100);
  a->SetDuration(1);
  a->SetDelay(0.5f);
  a->SetAutoReverse(true);
  a->Start();
  f.scene->Clock().Advance(0.4);
  EXPECT_EQ(r->Position().X, 0);  // still waiting
  f.scene->Clock().Advance(0.6);  // 0.5 s into the run
  EXPECT_NEAR(r->Position().X, 50, 1e-3);
  f.scene->Clock().Advance(1.0);  // half-way back
  EXPECT_NEAR(r->Position().X, 50, 1e-3);
  f.scene->Clock().Advance(0.6);
  EXPECT_EQ(r->Position().X, 0);
  EXPECT_FALSE(a->Running());
}

// A whole turn in 2 s, looping, as a spinning disc turns.
static void StartSpin(TvxObject* o) {
  auto* spin = new TvxFloatAnimation;
  spin->SetPropertyName("RotateAngle");
  spin->SetStopValue(360);
  spin->SetDuration(2);
  spin->SetLoop(true);
  spin->SetParent(o);
  spin->Start();
}

// Loops alone tick at half the display's pace; a move or fade brings the full pace back.
TEST(SceneClock, LoopsAloneTickAtHalfPace) {
  SceneFixture f;
  f.scene->Clock().SetManual(false);
  f.scene->show();
  auto* r = f.Add<TvxRectangle>();
  StartSpin(r);
  f.scene->Tick();
  EXPECT_EQ(f.scene->Clock().FrameInterval(), TvxSceneClock::kLoopFrameMs);
  r->AnimateFloat("Opacity", 0.5f, 0.2f);
  EXPECT_EQ(f.scene->Clock().FrameInterval(), TvxSceneClock::kFrameMs);
  f.scene->Tick();
  EXPECT_EQ(f.scene->Clock().FrameInterval(), TvxSceneClock::kFrameMs);
}

// A frame of the real clock paints what it changed before the event loop runs again: a
// request posted to the loop would cost every frame a wake of its own. A marker posted as the
// frame begins is delivered only after the frame's paint.
TEST(SceneClock, AFramePaintsItsChangesBeforeTheLoopRunsAgain) {
  SceneFixture f;
  f.scene->Clock().SetManual(false);
  f.scene->show();
  auto* r = f.Add<TvxRectangle>();
  r->SetBounds(10, 10, 40, 40);
  r->Fill().SetColorText("#FF3060C0");
  StartSpin(r);
  // (frames painted as the frame began, frames painted when its marker came)
  struct Marker : QObject {
    TdxScene* scene = nullptr;
    int began = 0;
    std::vector<std::pair<int, int>> seen;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      seen.emplace_back(began, scene->FrameCount());
      return true;
    }
  } marker;
  marker.scene = f.scene.get();
  f.scene->Clock().SetOnFrame([&] {
    marker.began = f.scene->FrameCount();
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
  });
  QElapsedTimer t;
  t.start();
  while (marker.seen.size() < 5 && t.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  f.scene->Clock().SetOnFrame(nullptr);
  ASSERT_GE(marker.seen.size(), 5u);
  for (const auto& [began, atMarker] : marker.seen) EXPECT_GT(atMarker, began);
  EXPECT_FALSE(f.scene->UpdatePending());
}

// A layer facing the viewer at depth 0 maps its surface by a plain translation.
TEST(Layer, FacingTheViewerIsAPlainTranslation) {
  SceneFixture f(550, 330);
  f.layer->SetSize(520, 315, 8);
  f.layer->SetPosition(275, 165, 0);
  QTransform t;
  ASSERT_TRUE(f.layer->SurfaceToScene(t));
  EXPECT_EQ(t.type(), QTransform::TxTranslate);
  EXPECT_DOUBLE_EQ(t.dx(), 15);
  EXPECT_DOUBLE_EQ(t.dy(), 7.5);
  f.layer->SetRotateAngleY(30);
  ASSERT_TRUE(f.layer->SurfaceToScene(t));
  EXPECT_EQ(t.type(), QTransform::TxProject);
}
