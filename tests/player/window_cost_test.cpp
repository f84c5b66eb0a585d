// What the window costs while it waits: a stopped or paused window paints no frame and gets
// no engine tick, a hidden one paints nothing while it plays, and the spectrum is taken only
// while its row shows. While the disc turns, the tick shares the clock's frames.
#include "PlaybackFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxAnimation.h"

using WindowCost = PlaybackFixture;

namespace {

// A left click on a row of the list, as the list reports it.
void ClickRow(TunitMain& w, int32_t i) {
  const QPointF c = w.Row(i)->MapRectTo(parts::musicListBox(w)).center();
  w.musicListBoxMouseUp(nullptr, mbLeft, 0, float(c.x()), float(c.y()));
}

}  // namespace

TEST_F(WindowCost, StoppedAndPausedWindowsPaintNoFrameAndTickNot) {
  TunitMain& w = OpenWith(Tones(2, 30), 1001, 0);
  w.show();
  auto quiet = [&](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(WaitFor([&] { return !w.Scene()->UpdatePending(); }));
    const int frames = w.Scene()->FrameCount(), before = ticks;
    Settle(2000);
    EXPECT_EQ(w.Scene()->FrameCount(), frames);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(w.Scene()->Clock().Ticking());
  };
  Settle(500);  // the first paints of the shown window
  quiet("stopped");
  // Playing on the now-playing page the disc turns: frames come.
  ClickRow(w, 0);
  ASSERT_TRUE(WaitPlaying(0));
  ASSERT_TRUE(parts::FloatAnimation2(w)->Running());
  const int playing = w.Scene()->FrameCount();
  EXPECT_TRUE(WaitFor([&] { return w.Scene()->FrameCount() > playing + 5; }));
  w.btnPlayClick(nullptr);
  ASSERT_EQ(PlayerEngine->EngineState(), esPaused);
  quiet("paused");
}

TEST_F(WindowCost, AHiddenWindowPaintsNothingAndTakesNoSpectrumWhilePlaying) {
  TunitMain& w = OpenWith(Tones(2, 30), 1001, 0);
  w.show();
  ClickRow(w, 0);
  ASSERT_TRUE(WaitPlaying(0));
  // On the now-playing page the list and its spectrum do not show.
  int taken = PlayerEngine->SpectraTaken();
  int before = ticks;
  ASSERT_TRUE(WaitFor([&] { return ticks > before + 5; }));
  EXPECT_LE(PlayerEngine->SpectraTaken(), taken + 1);  // the tick that found it hidden
  // Back on the list page the spectrum is taken and drawn.
  w.btnReturnClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return parts::RectangleList(w)->Visible() && !parts::RectanglePlay(w)->Visible(); }));
  taken = PlayerEngine->SpectraTaken();
  ASSERT_TRUE(WaitFor([&] { return PlayerEngine->SpectraTaken() > taken + 5; }));
  // Hidden to the tray: ticks go on, nothing is taken, nothing painted, no frame asked for.
  w.hide();
  QCoreApplication::processEvents();
  const int frames = w.Scene()->FrameCount();
  before = ticks;
  ASSERT_TRUE(WaitFor([&] { return ticks > before + 1; }));
  taken = PlayerEngine->SpectraTaken();
  before = ticks;
  Settle(2000);
  EXPECT_GT(ticks, before + 5);
  EXPECT_EQ(PlayerEngine->SpectraTaken(), taken);
  EXPECT_EQ(w.Scene()->FrameCount(), frames);
  EXPECT_FALSE(w.Scene()->Clock().Ticking());
  EXPECT_EQ(PlayerEngine->EngineState(), esPlaying);
  // Shown again, the spectrum comes back.
  w.show();
  ASSERT_TRUE(WaitFor([&] { return PlayerEngine->SpectraTaken() > taken + 3; }));
}

TEST_F(WindowCost, WhileTheDiscTurnsTheEngineTicksAtItsFrames) {
  TunitMain& w = OpenWith(Tones(2, 30), 1001, 0);
  w.Scene()->Clock().SetManual(false);  // the program's own clock, at its own pace
  w.show();
  ClickRow(w, 0);
  ASSERT_TRUE(WaitPlaying(0));
  // The turning disc runs the clock; the tick shares its wakes and still moves the progress.
  ASSERT_TRUE(WaitFor([&] { return w.Scene()->Clock().Ticking() && PlayerEngine->TickedByFrames(); }));
  const int frames = w.Scene()->FrameCount(), before = ticks;
  const float from = parts::musicProgress(w)->Value();
  ASSERT_TRUE(WaitFor([&] { return ticks > before + 10; }));
  EXPECT_GT(w.Scene()->FrameCount(), frames);
  EXPECT_GT(parts::musicProgress(w)->Value(), from);
  // Paused, the clock and the tick rest; playing again, both come back together.
  w.btnPlayClick(nullptr);
  ASSERT_EQ(PlayerEngine->EngineState(), esPaused);
  ASSERT_TRUE(WaitFor([&] { return !w.Scene()->Clock().Ticking(); }));
  EXPECT_FALSE(PlayerEngine->TickedByFrames());
  w.btnPlayClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return PlayerEngine->TickedByFrames(); }));
  const int again = ticks;
  ASSERT_TRUE(WaitFor([&] { return ticks > again + 3; }));
  // Hidden, the clock stops and the engine's own timer ticks on.
  w.hide();
  ASSERT_TRUE(WaitFor([&] { return !w.Scene()->Clock().Ticking(); }));
  EXPECT_FALSE(PlayerEngine->TickedByFrames());
  const int hidden = ticks;
  ASSERT_TRUE(WaitFor([&] { return ticks > hidden + 5; }));
}
