// The playback display: the report "2" when the current row changes, the progress bar and
// the two times, the spectrum frame pixel for pixel and its falling bars, seeking by a click
// on the bar, and no painting for ticks that change nothing or while the window is hidden.
#include "PlaybackFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/system/OsVersion.h"

#include <QElapsedTimer>
#include <array>

using PlaybackDisplay = PlaybackFixture;

namespace {

TFFTData Spectrum(std::array<float, 5> bars) {
  TFFTData f{};
  for (size_t k = 0; k < 5; ++k) f[15 + k] = bars[k];
  return f;
}

// The frame as described: grey, with a 4-pixel white bar of bars[k] pixels standing on the
// bottom and a white line at 35 - peaks[k], for each k at x = 5k.
QImage Expected(std::array<int, 5> peaks, std::array<int, 5> bars) {
  QImage img(25, 35, QImage::Format_ARGB32);
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 25; ++x) {
      const int k = x / 5;
      const bool column = x % 5 < 4;
      const bool white = column && (y >= 35 - bars[size_t(k)] || y == 35 - peaks[size_t(k)]);
      img.setPixel(x, y, white ? 0xFFFFFFFF : 0xFF808080);
    }
  return img;
}

}  // namespace

TEST_F(PlaybackDisplay, ARowChangeAndADeletionAboveTheRowReportTheSongThatWasTracked) {
  UseServer();
  TunitMain& w = OpenWith(Tones(6, 8), 1001, 0);
  Choose(3);
  ASSERT_TRUE(WaitPlaying(0));
  ASSERT_TRUE(WaitFor([&] { return ticks >= 2; }));
  ASSERT_TRUE(WaitReports(1));
  EXPECT_EQ(Reports(), std::vector<std::string>{"1 Title3 Singer3"});  // the first tick: none
  // Texts taken when tracking began are the ones reported.
  w.Row(3)->SetBinding("title", "Renamed");
  Choose(5);
  ASSERT_TRUE(WaitFor([&] { return CountReports("2 Title3 Singer3") == 1; }));
  ASSERT_TRUE(WaitFor([&] { return CountReports("1 Title5 Singer5") == 1; }));
  // Row 2 goes; the song of row 5 now stands at 4 and is reported once, then tracked there.
  delete w.Row(2);
  CurConfig->now_psi = 4;
  ASSERT_TRUE(WaitFor([&] { return CountReports("2 Title5 Singer5") == 1; }));
  const int after = ticks;
  ASSERT_TRUE(WaitFor([&] { return ticks >= after + 4; }));
  Settle(100);
  EXPECT_EQ(CountReports("2 Title5 Singer5"), 1u);
  EXPECT_EQ(CountReports("2 Title3 Singer3"), 1u);
  EXPECT_EQ(Reports().size(), 4u);
}

TEST_F(PlaybackDisplay, TimesRoundToTheMillisecondCutTheSecondsAndKeepMinutesPastAnHour) {
  TunitMain& w = OpenWith(Tones(1, 5), 1001, 0);
  ticksOn = false;
  struct Case {
    float ms;
    const char* text;
  } cases[] = {{65 * 60000.0f, "65:00"}, {59999.6f, "01:00"},     {59999.4f, "00:59"},
               {0, "00:00"},             {999.4f, "00:00"},       {61000, "01:01"},
               {3599999.6f, "60:00"},    {200000, "03:20"},       {3599000, "59:59"},
               {3600000, "60:00"},       {3878000, "64:38"},      {36000000, "600:00"}};
  for (const Case& c : cases) {
    w.AudioProcess(esPlaying, c.ms, c.ms, TFFTData{}, TWaveData{});
    EXPECT_EQ(parts::vxtxtTotalTime(w)->Text(), c.text) << c.ms;
    EXPECT_EQ(parts::vxtxtCurTime(w)->Text(), c.text) << c.ms;
    EXPECT_EQ(parts::musicProgress(w)->Max(), c.ms);
    EXPECT_EQ(parts::musicProgress(w)->Value(), c.ms);
    EXPECT_EQ(parts::musicProgress(w)->Min(), 0);
  }
}

TEST_F(PlaybackDisplay, TheSpectrumFrameIsDrawnPixelForPixelInTheCurrentRow) {
  TunitMain& w = OpenWith(Tones(2, 5), 1001, 1);
  ticksOn = false;
  w.show();  // the spectrum is drawn only where it shows
  // 0.07 and above is full height; 9.95 pixels give 9 (cut); negative entries count by size.
  w.AudioProcess(esPlaying, 1000, 10, Spectrum({0.07f, 0.0199f, 0, -0.015625f, 3.0f}),
                 TWaveData{});
  EXPECT_EQ(State(1)->Bitmap().convertToFormat(QImage::Format_ARGB32),
            Expected({35, 9, 0, 7, 35}, {35, 9, 0, 7, 35}));
  // A lower input: the bar falls 3 and the peak line 1 per tick; a higher one jumps.
  w.AudioProcess(esPlaying, 1000, 60, Spectrum({0.015625f, 0.03125f, 0, 0, 0.07f}), TWaveData{});
  EXPECT_EQ(State(1)->Bitmap().convertToFormat(QImage::Format_ARGB32),
            Expected({34, 15, 0, 6, 35}, {32, 15, 0, 4, 35}));
  EXPECT_EQ(w.SpectrumBars(), (std::array<int32_t, 5>{32, 15, 0, 4, 35}));
  EXPECT_EQ(w.SpectrumPeaks(), (std::array<int32_t, 5>{34, 15, 0, 6, 35}));
  EXPECT_EQ(State(0)->Bitmap(), QImage());  // other rows keep no frame
}

// An unchanged frame is not drawn again, but a row marked anew (its picture emptied) gets the
// frame back at the next tick even when the heights did not change.
TEST_F(PlaybackDisplay, AnUnchangedFrameIsDrawnAgainOnlyWhereTheRowLostIt) {
  TunitMain& w = OpenWith(Tones(2, 5), 1001, 0);
  ticksOn = false;
  w.show();  // the spectrum is drawn only where it shows
  const TFFTData silent{};
  w.AudioProcess(esPlaying, 1000, 0, silent, TWaveData{});
  const QImage first = State(0)->Bitmap();
  ASSERT_FALSE(first.isNull());
  w.AudioProcess(esPlaying, 1000, 50, silent, TWaveData{});
  EXPECT_EQ(State(0)->Bitmap().cacheKey(), first.cacheKey());
  w.MarkPlayingRow(0, 0);
  EXPECT_EQ(State(0)->Bitmap(), w.BitmapList().Bitmap(19));
  w.AudioProcess(esPlaying, 1000, 100, silent, TWaveData{});
  EXPECT_EQ(State(0)->Bitmap().convertToFormat(QImage::Format_ARGB32),
            Expected({0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}));
}

TEST_F(PlaybackDisplay, AfterSilenceAFullBarIsGoneIn12TicksAndItsPeakIn35AcrossRows) {
  TunitMain& w = OpenWith(Tones(2, 5), 1001, 0);
  ticksOn = false;
  w.show();  // the spectrum is drawn only where it shows
  const TFFTData full = Spectrum({0.07f, 0.07f, 0.07f, 0.07f, 0.07f}), silent{};
  w.AudioProcess(esPlaying, 1000, 0, full, TWaveData{});
  struct Step {
    int ticks;  // silent ticks so far
    int peak, bar;
  } steps[] = {{1, 34, 32}, {11, 24, 2}, {12, 23, 0}, {34, 1, 0}, {35, 0, 0}, {40, 0, 0}};
  int done = 0;
  for (const Step& s : steps) {
    for (; done < s.ticks; ++done) {
      // The heights carry over when the current row changes.
      if (done == 20) CurConfig->now_psi = 1;
      w.AudioProcess(esPlaying, 1000, 0, silent, TWaveData{});
    }
    const int row = done > 20 ? 1 : 0;
    const int p = s.peak, b = s.bar;
    EXPECT_EQ(State(row)->Bitmap().convertToFormat(QImage::Format_ARGB32),
              Expected({p, p, p, p, p}, {b, b, b, b, b}))
        << s.ticks;
  }
}

TEST_F(PlaybackDisplay, AClickOnTheBarSeeksByItsShareOfTheLength) {
  UseServer();
  TunitMain& w = OpenWith({{"Long", "Singer", Tone("long.wav", 200)}}, 1001, 0);
  Choose(0);
  ASSERT_TRUE(WaitPlaying(0));
  ASSERT_TRUE(WaitFor([&] { return parts::musicProgress(w)->Max() == 200000; }));
  parts::RectanglePlay(w)->SetVisible(true);
  parts::RectangleList(w)->SetVisible(false);
  // X = 89 within the 178-pixel bar: the middle of 200 000 ms.
  const QPointF at = parts::musicProgress(w)->LocalToAbsolute(QPointF(89, 7)) + QPointF(15, 7.5);
  w.Scene()->Click(at);
  const float pos = PlayerEngine->GetSongPos();
  EXPECT_GE(pos, 100000);
  EXPECT_LT(pos, 100500);
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& r : server.Requests())
      if (r.target == kStatsPath && r.body == "oper=click&btnName=musicProgress") return true;
    return false;
  }));
  // A length of 0 (a live stream): the bar's maximum is 0 and a click seeks to 0.
  ticksOn = false;
  w.AudioProcess(esPlaying, 0, 0, TFFTData{}, TWaveData{});
  EXPECT_EQ(parts::musicProgress(w)->Max(), 0);
  EXPECT_EQ(parts::vxtxtTotalTime(w)->Text(), "00:00");
  w.musicProgressMouseUp(parts::musicProgress(w), mbLeft, 0, 120, 7);
  EXPECT_LT(PlayerEngine->GetSongPos(), 500);
}

TEST_F(PlaybackDisplay, OnWindows7TheTaskbarShowsTheProgressRounded) {
  platform::SetOsVersionReportForTesting(platform::OsVersionReport{2, 6, 1});
  TunitMain& w = OpenWith(Tones(1, 5), 1001, 0);
  ticksOn = false;
  auto& taskbar = static_cast<platform::TRecordingTaskbarList&>(*w.TaskbarList());
  taskbar.ClearCalls();
  w.AudioProcess(esPlaying, 200000.4f, 1500.6f, TFFTData{}, TWaveData{});
  platform::SetOsVersionReportForTesting(std::nullopt);
  ASSERT_EQ(taskbar.Calls().size(), 1u);
  EXPECT_EQ(taskbar.Calls()[0].kind, platform::TRecordingTaskbarList::Call::Progress);
  EXPECT_EQ(taskbar.Calls()[0].completed, 1501u);
  EXPECT_EQ(taskbar.Calls()[0].total, 200000u);
  EXPECT_EQ(taskbar.Calls()[0].hwnd, w.Handle());
}

TEST_F(PlaybackDisplay, TicksThatChangeNothingPaintNothingAndAHiddenWindowPaintsNothing) {
  TunitMain& w = OpenWith(Tones(1, 5), 1001, 0);
  ticksOn = false;
  w.show();
  auto settle = [&] {
    QElapsedTimer t;
    t.start();
    while (w.Scene()->UpdatePending() && t.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !w.Scene()->UpdatePending();
  };
  const TFFTData sound = Spectrum({0.02f, 0, 0, 0, 0}), silent{};
  w.AudioProcess(esPaused, 200000, 1500, sound, TWaveData{});
  // Paused: the same position and silence; the bars fall to nothing, then frames repeat.
  for (int i = 0; i < 12; ++i) w.AudioProcess(esPaused, 200000, 1500, silent, TWaveData{});
  ASSERT_TRUE(settle());
  const int frames = w.Scene()->FrameCount();
  for (int i = 0; i < 20; ++i) {
    w.AudioProcess(esPaused, 200000, 1500, silent, TWaveData{});
    EXPECT_FALSE(w.Scene()->UpdatePending()) << i;
  }
  Settle(100);
  EXPECT_EQ(w.Scene()->FrameCount(), frames);
  // Something new is painted: the spectrum in the current row.
  w.AudioProcess(esPlaying, 200000, 1550, sound, TWaveData{});
  EXPECT_TRUE(w.Scene()->UpdatePending());
  ASSERT_TRUE(settle());
  EXPECT_GT(w.Scene()->FrameCount(), frames);
  // Hidden to the tray: ticks that change what would show paint nothing.
  w.hide();
  QCoreApplication::processEvents();
  const int hidden = w.Scene()->FrameCount();
  for (int i = 0; i < 20; ++i) {
    w.AudioProcess(esPlaying, 200000, 1600 + 50 * i, sound, TWaveData{});
    QCoreApplication::processEvents();
  }
  Settle(100);
  EXPECT_EQ(w.Scene()->FrameCount(), hidden);
}
