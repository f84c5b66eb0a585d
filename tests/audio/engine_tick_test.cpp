// The 50 ms tick: what it reports in each state, and when it rests.
#include "engine_harness.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// Adds a tick counter to the engine fixture; ticks count from the last time the log was cleared.
class TickTest : public EngineTest {
 protected:
  // Waits for n ticks, with room for a loaded machine.
  bool TicksArrive(size_t n) {
    // Five seconds at the 50 ms tick leaves wide room even for 10 ticks.
    return WaitFor([&] { return log_.ticks.size() >= n; }, 5000);
  }
};

// Every flag true means all checked ranges of both arrays were zero.
void ExpectZeroArrays(const std::vector<TickRecord>& ticks) {
  for (const TickRecord& t : ticks) {
    EXPECT_TRUE(t.waveZero && t.fftZero && t.waveTailZero && t.fftTailZero)
        << "state " << t.state;
  }
}

TEST_F(TickTest, NoTicksWhileStopped) {
  // 300 ms covers six tick periods.
  Settle(300);
  EXPECT_TRUE(log_.ticks.empty());
  // A file open from 1001 stays in 1001 until it completes: still no tick.
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 10), esPlaying));
  engine_->Stop();
  // Ticks from the play are dropped, so only ticks after the stop count.
  log_.ticks.clear();
  Settle(300);
  EXPECT_TRUE(log_.ticks.empty());
}

TEST_F(TickTest, TicksComeBackWithEverySongAfterAStop) {
  // Playing, then failed (missing.ogg is never created), then playing again: each must bring ticks
  // back after a stop.
  for (const int32_t reached : {esPlaying, esOpenFailed, esPlaying}) {
    ASSERT_TRUE(PlayAndWait(reached == esPlaying ? Tone("tone.wav", 10) : Path("missing.ogg"),
                            reached));
    log_.ticks.clear();
    EXPECT_TRUE(TicksArrive(3)) << "state " << reached;
    engine_->Stop();
    // The first 100 ms drains ticks queued before the stop; the next 200 ms must bring none.
    Settle(100);
    log_.ticks.clear();
    Settle(200);
    EXPECT_TRUE(log_.ticks.empty());
  }
  // Paused, the tick rests too; resumed, it comes back.
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 10), esPlaying));
  engine_->Pause();
  log_.ticks.clear();
  Settle(300);
  EXPECT_TRUE(log_.ticks.empty());
  engine_->UnPause();
  EXPECT_TRUE(TicksArrive(3));
}

TEST_F(TickTest, PlayingTicksCarryRealDataWithZeroTails) {
  engine_->SetVolume(1);  // a new engine starts silent
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 10, 44100, 2, 440), esPlaying));
  log_.ticks.clear();
  ASSERT_TRUE(TicksArrive(8));
  bool wave = false, fft = false;
  float lastPos = -1;
  for (const TickRecord& t : log_.ticks) {
    EXPECT_EQ(t.state, esPlaying);
    // A 10-second tone reports a length of 10000, so positions are in milliseconds; after 8 ticks
    // the position is past 100.
    EXPECT_FLOAT_EQ(t.maxPos, 10000);
    EXPECT_GE(t.curPos, lastPos);
    lastPos = t.curPos;
    // Even while playing, wave words from 512 on and fft entry 512 stay zero.
    EXPECT_TRUE(t.waveTailZero);
    EXPECT_TRUE(t.fftTailZero);
    wave = wave || !t.waveZero;
    fft = fft || !t.fftZero;
  }
  EXPECT_TRUE(wave);
  EXPECT_TRUE(fft);
  EXPECT_GT(lastPos, 100);
}

TEST_F(TickTest, APausedEngineTicksOnceForEachSeekWithZeroArrays) {
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 10), esPlaying));
  // Playing 300 ms first puts the position above 0 before the pause.
  Settle(300);
  engine_->Pause();
  EXPECT_GT(engine_->GetSongPos(), 0);
  log_.ticks.clear();
  for (const float to : {2000.0f, 500.0f}) {
    SCOPED_TRACE(to);
    engine_->SetSongPos(to);
    // The size is checked with no event processing in between, so the one tick is raised inside
    // SetSongPos itself.
    ASSERT_EQ(log_.ticks.size(), 1u);
    const TickRecord t = log_.ticks.front();
    EXPECT_EQ(t.state, esPaused);
    EXPECT_FLOAT_EQ(t.maxPos, 10000);
    EXPECT_NEAR(t.curPos, to, 1);
    ExpectZeroArrays(log_.ticks);
    log_.ticks.clear();
    Settle(200);
    EXPECT_TRUE(log_.ticks.empty());
  }
}

TEST_F(TickTest, TheSpectrumIsTakenOnlyWhileShown) {
  engine_->SetVolume(1);
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 10, 44100, 2, 440), esPlaying));
  struct Case {
    bool shown;
    bool taken;
  };
  // Hidden, shown, then hidden again: SpectraTaken must rise and tick data be non-zero only while
  // shown.
  for (const Case c : {Case{false, false}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.shown);
    engine_->SetSpectrumShown(c.shown);
    log_.ticks.clear();
    const int before = engine_->SpectraTaken();
    ASSERT_TRUE(TicksArrive(6));
    EXPECT_EQ(engine_->SpectraTaken() > before, c.taken);
    bool data = false;
    for (const TickRecord& t : log_.ticks) {
      EXPECT_EQ(t.state, esPlaying);
      EXPECT_GT(t.curPos, 0);
      data = data || !t.fftZero || !t.waveZero;
    }
    EXPECT_EQ(data, c.taken);
  }
}

TEST_F(TickTest, FinishedTicksKeepLengthAndFinalPosition) {
  // A 0.5-second tone gives a length of 500 ms; once finished, ticks repeat that length and a
  // final position near 500.
  ASSERT_TRUE(PlayAndWait(Tone("short.wav", 0.5), esPlaying));
  ASSERT_TRUE(WaitForState(esFinished));
  log_.ticks.clear();
  ASSERT_TRUE(TicksArrive(3));
  const float final = log_.ticks.front().curPos;
  for (const TickRecord& t : log_.ticks) {
    EXPECT_EQ(t.state, esFinished);
    EXPECT_FLOAT_EQ(t.maxPos, 500);
    EXPECT_FLOAT_EQ(t.curPos, final);
  }
  EXPECT_NEAR(final, 500, 1);
  ExpectZeroArrays(log_.ticks);
}

TEST_F(TickTest, FailedOpenTicksReportNothingButZeros) {
  ASSERT_TRUE(PlayAndWait(Path("missing.ogg"), esOpenFailed));
  log_.ticks.clear();
  ASSERT_TRUE(TicksArrive(3));
  for (const TickRecord& t : log_.ticks) {
    EXPECT_EQ(t.state, esOpenFailed);
    // A failed open reports a length and position of 0.
    EXPECT_EQ(t.maxPos, 0);
    EXPECT_EQ(t.curPos, 0);
  }
  ExpectZeroArrays(log_.ticks);
}

// While ticked by frames (a window's clock at 30 frames a second) the tick comes only from
// them, at its own pace, not at every frame; given back, its own timer runs again.
TEST_F(TickTest, TicksTakenAtFramesKeepTheirPace) {
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 30), esPlaying));
  // Once ticked by frames, the engine's own timer stops, so with no frames there is no tick.
  engine_->SetTickedByFrames(true);
  ASSERT_TRUE(engine_->TickedByFrames());
  log_.ticks.clear();
  Settle(300);
  EXPECT_TRUE(log_.ticks.empty());  // no frames, no tick

  size_t framed = 0;
  int frames = 0;
  // 33 ms frames make about 30 a second; framed counts only ticks raised inside FrameTick.
  QTimer frame;
  frame.setInterval(33);
  QObject::connect(&frame, &QTimer::timeout, [&] {
    ++frames;
    const size_t before = log_.ticks.size();
    engine_->FrameTick(16);
    framed += log_.ticks.size() - before;
  });
  QElapsedTimer took;
  took.start();
  frame.start();
  ASSERT_TRUE(TicksArrive(10));
  frame.stop();
  const double ms = double(took.elapsed());
  EXPECT_EQ(framed, log_.ticks.size());  // every tick came with a frame
  // A 50 ms tick against 33 ms frames needs about 1.5 frames per tick, so 10 ticks allow up to 21
  // frames.
  EXPECT_LT(size_t(frames), log_.ticks.size() * 2 + 2) << "ticks skipped frames they were due at";
  // For example, 600 ms at kTickMs 50 allows at most 14 ticks.
  EXPECT_LE(double(log_.ticks.size()), ms / TAudioEngine::kTickMs + 2) << "ticks faster than their pace";
  float lastPos = -1;
  for (const TickRecord& t : log_.ticks) {
    EXPECT_EQ(t.state, esPlaying);
    EXPECT_GE(t.curPos, lastPos);
    lastPos = t.curPos;
  }

  // Paused, frames bring no tick; playing again and given back, the own timer ticks.
  engine_->Pause();
  log_.ticks.clear();
  // Even frames reporting 1000 ms each bring no tick while paused.
  for (int i = 0; i < 5; ++i) engine_->FrameTick(1000);
  EXPECT_TRUE(log_.ticks.empty());
  engine_->UnPause();
  engine_->SetTickedByFrames(false);
  EXPECT_TRUE(TicksArrive(3));
}

TEST_F(TickTest, SnapshotsOutsidePlayingAreZero) {
  // Value-initialised arrays are all zero; the snapshot equals them before any play and again
  // while paused.
  const TWaveData zeroWave{};
  const TFFTData zeroFft{};
  EXPECT_EQ(engine_->GetWaveBuffer(), zeroWave);
  EXPECT_EQ(engine_->GetFFTData(), zeroFft);
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 10), esPlaying));
  Settle(200);
  engine_->Pause();
  EXPECT_EQ(engine_->GetWaveBuffer(), zeroWave);
  EXPECT_EQ(engine_->GetFFTData(), zeroFft);
}

}  // namespace
