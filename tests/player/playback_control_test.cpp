// Playback control with the real engine on SDL's dummy output: marking the current row, the
// next-song rule of the three modes (and of a damaged mode), the end of a song, play, pause
// and resume by the engine's state, the already-playing mark, and the retry after failures.
#include "PlaybackFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxProgressBar.h"

#include <QElapsedTimer>
#include <set>

using PlaybackControl = PlaybackFixture;

namespace {
// The background colour of the row marked as playing; unmarked rows read 0.
constexpr TAlphaColor kMarked = 0xFF808080;
}

TEST_F(PlaybackControl, MarkingMovesTheGreyBackgroundAndTheEmptyPicture) {
  TunitMain& w = OpenWith(Tones(3, 5), 1001);
  // MarkPlayingRow takes the old row, then the new one. Here row 2 turns grey and gets bitmap 19,
  // and row 0 stays unmarked.
  w.MarkPlayingRow(0, 2);
  EXPECT_EQ(Back(2), kMarked);
  EXPECT_EQ(State(2)->Bitmap(), w.BitmapList().Bitmap(19));
  EXPECT_EQ(Back(0), 0u);
  // A tag set on row 2's state picture shows that unmarking clears it.
  State(2)->SetTag(1);
  w.MarkPlayingRow(2, 1);
  EXPECT_EQ(Back(2), 0u);
  EXPECT_EQ(State(2)->Tag(), 0);
  EXPECT_EQ(qAlpha(State(2)->Bitmap().pixel(3, 3)), 0);  // cleared to transparent
  EXPECT_EQ(Back(1), kMarked);
  // Marked again in place: the mark is set only while the progress bar is not at 0.
  w.MarkPlayingRow(1, 1);
  // With the bar at 0, the re-marked row's tag stays 0; with the bar at 1500 it becomes 1.
  EXPECT_EQ(State(1)->Tag(), 0);
  parts::musicProgress(w)->SetValue(1500);
  w.MarkPlayingRow(1, 1);
  EXPECT_EQ(State(1)->Tag(), 1);
  EXPECT_EQ(Back(1), kMarked);
  // Rows that are not there are passed by.
  w.MarkPlayingRow(-1, 7);
  w.MarkPlayingRow(9, -3);
  EXPECT_EQ(Back(1), kMarked);
}

TEST_F(PlaybackControl, NextInListLoopAndSingleLoopWrapsAndStartsTheRow) {
  UseServer();
  // Both list loop (1001) and single loop (1003) wrap on next from the last of three rows to row
  // 0.
  for (int32_t mode : {1001, 1003}) {
    events.clear();
    ForgetReports();
    TunitMain& w = OpenWith(Tones(3, 5), mode, 2);
    // The singer text is cleared so that next must fill it from the row.
    parts::vxtxtSinger(w)->SetText("");
    w.btnNextClick(nullptr);
    EXPECT_EQ(CurConfig->now_psi, 0) << mode;
    EXPECT_EQ(Back(0), kMarked);
    EXPECT_EQ(Back(2), 0u);
    EXPECT_EQ(PlayerEngine->CurSong(), w.Row(0)->TagString());
    EXPECT_EQ(parts::vxtxtSinger(w)->Text(), "Singer0");
    EXPECT_EQ(parts::vxtxtSongName(w)->Text(), "Title0");
    ASSERT_TRUE(WaitPlaying(0)) << mode;
    // The statistics server must hold row 0's start report before the second click, so each row's
    // report can be counted exactly once.
    ASSERT_TRUE(WaitReports(1));
    w.btnNextClick(nullptr);
    EXPECT_EQ(CurConfig->now_psi, 1);
    ASSERT_TRUE(WaitPlaying(1));
    ASSERT_TRUE(WaitFor([&] { return CountReports("1 Title1 Singer1") == 1; }));
    EXPECT_EQ(CountReports("1 Title0 Singer0"), 1u) << mode;
    // Closing the window and clearing the list lets the next mode start from the same three rows.
    window.reset();
    ClearSongList();
  }
}

TEST_F(PlaybackControl, RandomNeverRepeatsWithTwoRowsAndReplaysTheOnlyRow) {
  TunitMain& w = OpenWith(Tones(3, 5), 1002, 0);
  std::set<int32_t> seen;
  for (int i = 0; i < 40; ++i) {
    // In random mode (1002) each next must land on a row other than the current one; over 40
    // clicks all three rows must come up.
    const int32_t before = CurConfig->now_psi;
    // playing is the number of starts before the click, passed to WaitPlaying so that this click's
    // own start is awaited.
    const size_t playing = Count("event 1002");
    w.btnNextClick(nullptr);
    ASSERT_NE(CurConfig->now_psi, before) << i;
    seen.insert(CurConfig->now_psi);
    ASSERT_TRUE(WaitPlaying(playing)) << i;
  }
  EXPECT_EQ(seen.size(), 3u);
  // No start was refused.
  EXPECT_EQ(Count("fail 1004 -3"), 0u);
  window.reset();
  ClearSongList();

  // With a single row, random mode can only replay that row.
  TunitMain& one = OpenWith(Tones(1, 5), 1002, 0);
  for (int i = 0; i < 3; ++i) {
    const size_t playing = Count("event 1002");
    one.btnNextClick(nullptr);
    EXPECT_EQ(CurConfig->now_psi, 0);
    ASSERT_TRUE(WaitPlaying(playing)) << i;
  }
}

TEST_F(PlaybackControl, TheEndOfASongRepeatsInSingleLoopAndMovesOnOtherwise) {
  UseServer();
  struct Case {
    int32_t mode;
    int32_t after;  // the row playing after the first song ended
  } cases[] = {{1003, 0}, {1001, 1}};
  for (const Case& c : cases) {
    events.clear();
    ForgetReports();
    // Tones of length 0.4 end quickly, so the finish handling is reached within the waits below.
    TunitMain& w = OpenWith(Tones(2, 0.4), c.mode, 0);
    Choose(0);
    ASSERT_TRUE(WaitPlaying(0));
    ASSERT_TRUE(WaitReports(1));
    State(0)->SetTag(7);  // a re-marking would clear it
    ASSERT_TRUE(WaitFor([&] { return Count("finish 1004") >= 1; }));
    ASSERT_TRUE(WaitPlaying(1));
    EXPECT_EQ(CurConfig->now_psi, c.after) << c.mode;
    EXPECT_EQ(PlayerEngine->CurSong(), w.Row(c.after)->TagString());
    Settle(150);
    // Single loop replays row 0 in place with no re-marking, so the tag set above survives and no
    // second report is sent. List loop moves the grey mark to row 1 and reports its start.
    if (c.mode == 1003) {
      EXPECT_EQ(State(0)->Tag(), 7);
      EXPECT_EQ(Reports().size(), 1u);
    } else {
      EXPECT_EQ(Back(0), 0u);
      EXPECT_EQ(Back(1), kMarked);
      ASSERT_TRUE(WaitFor([&] { return CountReports("1 Title1 Singer1") == 1; }));
    }
    window.reset();
    ClearSongList();
  }
}

TEST_F(PlaybackControl, AModeOutsideTheThreeKeepsTheRowButStillSpinsAndShows) {
  UseServer();
  // 999 is none of the three modes.
  TunitMain& w = OpenWith(Tones(2, 5), 999, 1);
  parts::RectanglePlay(w)->SetVisible(true);
  parts::imageDisc(w)->SetVisible(true);
  parts::vxtxtSongName(w)->SetText("");
  // next keeps row 1 current, yet it starts the disc animation and writes the title.
  w.btnNextClick(nullptr);
  EXPECT_EQ(CurConfig->now_psi, 1);
  EXPECT_TRUE(parts::FloatAnimation2(w)->Running());
  EXPECT_EQ(parts::vxtxtSongName(w)->Text(), "Title1");
  // The end of a song goes the same way: nothing starts.
  w.AudioFinish(esFinished);
  Settle(300);
  EXPECT_EQ(Count("event 1002"), 0u);
  EXPECT_EQ(PlayerEngine->EngineState(), esStopped);
  EXPECT_EQ(CurConfig->now_psi, 1);
  // No song started, so none is reported as started.
  EXPECT_EQ(Reports().size(), 0u);
}

TEST_F(PlaybackControl, PlayPausesAndResumesByTheEnginesStateWithItsPicture) {
  TunitMain& w = OpenWith(Tones(2, 5), 1001, 1);
  parts::RectanglePlay(w)->SetVisible(true);
  parts::imageDisc(w)->SetVisible(true);
  // Bitmaps 7 and 8 are btnPlay's play and pause pictures.
  const QImage play = w.BitmapList().Bitmap(7), pause = w.BitmapList().Bitmap(8);
  EXPECT_EQ(parts::btnPlay(w)->Bitmap(), play);
  // The first click plays the current row 1, selects it in the list and switches the button to the
  // pause picture.
  w.btnPlayClick(nullptr);
  EXPECT_EQ(PlayerEngine->CurSong(), w.Row(1)->TagString());
  ASSERT_TRUE(WaitPlaying(0));
  EXPECT_EQ(parts::btnPlay(w)->Bitmap(), pause);
  EXPECT_EQ(parts::musicListBox(w)->Selected(), w.Row(1));
  EXPECT_TRUE(parts::FloatAnimation2(w)->Running());
  w.btnPlayClick(nullptr);
  EXPECT_EQ(PlayerEngine->EngineState(), esPaused);
  EXPECT_EQ(parts::btnPlay(w)->Bitmap(), play);
  EXPECT_FALSE(parts::FloatAnimation2(w)->Running());
  w.btnPlayClick(nullptr);
  EXPECT_EQ(PlayerEngine->EngineState(), esPlaying);
  EXPECT_EQ(parts::btnPlay(w)->Bitmap(), pause);
  EXPECT_TRUE(parts::FloatAnimation2(w)->Running());
  // At the end of a song, opening or failed the button does nothing.
  for (int32_t state : {esFinished, esOpeningURL, esOpenFailed}) {
    PlayerEngine->SetEngineState(state);
    // Events are counted before the click, so any event the click caused shows as a change.
    const size_t before = events.size();
    w.btnPlayClick(nullptr);
    EXPECT_EQ(events.size(), before) << state;
    EXPECT_EQ(PlayerEngine->EngineState(), state);
  }
}

TEST_F(PlaybackControl, PlayOnAnEmptyListAndNextOnAnEmptyListDoNothing) {
  // The list is empty and the mode is list loop.
  TunitMain& w = OpenWith({}, 1001, 0);
  w.btnPlayClick(nullptr);
  w.btnNextClick(nullptr);
  // The pause gives any delayed start time to appear in events.
  Settle(100);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(PlayerEngine->EngineState(), esStopped);
}

TEST_F(PlaybackControl, TheRowAlreadyPlayingIsNotRestartedUnlessTheBarStandsAtZero) {
  UseServer();
  TunitMain& w = OpenWith(Tones(2, 5), 1001, 0);
  Choose(0);
  ASSERT_TRUE(WaitPlaying(0));
  // The bar must have moved off 0 before the row is chosen again, because a bar at 0 lets the same
  // row restart.
  ASSERT_TRUE(WaitFor([&] { return parts::musicProgress(w)->Value() > 0; }));
  ASSERT_TRUE(WaitReports(1));
  // Choosing the playing row again keeps its mark tag at 1 and starts nothing, so starts and
  // reports each stay at one.
  Choose(0);
  EXPECT_EQ(State(0)->Tag(), 1);
  Settle(200);
  EXPECT_EQ(Count("event 1002"), 1u);
  EXPECT_EQ(Reports().size(), 1u);
  // Stopped with the bar at 0, choosing it starts it again.
  ticksOn = false;
  PlayerEngine->Stop();
  parts::musicProgress(w)->SetValue(0);
  Choose(0);
  EXPECT_EQ(State(0)->Tag(), 0);
  ASSERT_TRUE(WaitPlaying(1));
  ASSERT_TRUE(WaitReports(2));
}

TEST_F(PlaybackControl, TheOnlyRowStartsWhenTheBarStandsAtZeroEvenWithItsMark) {
  TunitMain& w = OpenWith(Tones(1, 5), 1001, 0);
  ticksOn = false;
  // The row carries its mark, yet with the bar at 0 PlayCurrent starts it; with the bar at 10 it
  // does not start it again.
  w.Song(0)->markTag = true;
  parts::musicProgress(w)->SetValue(0);
  w.PlayCurrent();
  ASSERT_TRUE(WaitPlaying(0));
  parts::musicProgress(w)->SetValue(10);
  w.PlayCurrent();
  Settle(200);
  EXPECT_EQ(Count("event 1002"), 1u);
}

TEST_F(PlaybackControl, NoRowAtTheCurrentIndexPlaysNothing) {
  TunitMain& w = OpenWith(Tones(2, 5), 1003, 0);
  // With two rows, -4, 2 and 50 are all outside the list, and neither PlayCurrent nor any engine
  // callback plays anything for them.
  for (int32_t index : {-4, 2, 50}) {
    CurConfig->now_psi = index;
    w.PlayCurrent();
    w.AudioFinish(esFinished);  // single loop replays the row at the index
    w.AudioEvent(esStopped);
    w.AudioProcess(esPlaying, 1000, 10, TFFTData{}, TWaveData{});
  }
  Settle(200);
  EXPECT_TRUE(events.empty());
  // The next song from an index outside the list is the first row.
  for (int32_t mode : {1001, 1003}) {
    // In both looping modes, next from index -4 moves to row 0 and plays it.
    CurConfig->circle = mode;
    CurConfig->now_psi = -4;
    w.btnNextClick(nullptr);
    EXPECT_EQ(CurConfig->now_psi, 0);
    ASSERT_TRUE(WaitFor([&] { return PlayerEngine->EngineState() == esPlaying; }));
  }
}

TEST_F(PlaybackControl, ChangingTheModeHidesThePopUpAndLeavesTheSongPlaying) {
  TunitMain& w = OpenWith(Tones(2, 5), 1003, 0);
  Choose(0);
  ASSERT_TRUE(WaitPlaying(0));
  struct Case {
    // Each case holds a mode button's click handler plus the mode value, hint text and picture
    // index that click must set.
    void (TunitMain::*click)(TvxObject*);
    int32_t circle;
    const char* hint;
    int picture;
  } cases[] = {{&TunitMain::btnOrderClick, 1001, "列表循环", 5},
               {&TunitMain::btnRandomClick, 1002, "随机播放", 6},
               {&TunitMain::btnSingleClick, 1003, "单曲循环", 3}};
  for (const Case& c : cases) {
    // The mode pop-up is made visible first, so each click can be seen to hide it.
    parts::RectangleCircle(w)->SetVisible(true);
    (w.*c.click)(nullptr);
    EXPECT_FALSE(parts::RectangleCircle(w)->Visible());
    EXPECT_EQ(CurConfig->circle, c.circle);
    EXPECT_EQ(parts::btnCircle(w)->Hint(), QString::fromUtf8(c.hint));
    EXPECT_EQ(parts::btnCircle(w)->Bitmap(), w.BitmapList().Bitmap(c.picture));
  }
  // The song started before the mode changes keeps playing, with one start in all.
  EXPECT_EQ(PlayerEngine->EngineState(), esPlaying);
  EXPECT_EQ(Count("event 1002"), 1u);
}

// --- failures and the retry (each waits out the retry's 2000 ms) ---

namespace {
// Milliseconds since t started.
double Since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }
}  // namespace

TEST_F(PlaybackControl, AFileThatCannotBeOpenedIsSkippedOnceAndTheRowAfterItPlays) {
  UseServer();
  struct Case {
    int32_t mode;
    std::vector<Song> songs;
    int32_t plays;
  };
  std::vector<Song> tones = Tones(3, 5);
  // Missing gives a path with no file behind it, so opening that song fails.
  const Song bad{"Bad", "Nobody", Missing("bad.wav")};
  // In list loop and single loop alike, a failed first row is followed by row 1, and a failed
  // middle row by row 2. plays is the row that should play, one past the bad row.
  const Case cases[] = {{1001, {bad, tones[1], tones[2]}, 1},
                        {1003, {bad, tones[1], tones[2]}, 1},
                        {1001, {tones[0], bad, tones[2]}, 2}};
  for (const Case& c : cases) {
    events.clear();
    ForgetReports();
    const int32_t badRow = c.plays - 1;
    TunitMain& w = OpenWith(c.songs, c.mode, badRow);
    QElapsedTimer t;
    t.start();
    Choose(badRow);
    // "finish 1006" is recorded once the bad file fails to open, and a retry is then pending.
    ASSERT_TRUE(WaitFor([&] { return Count("finish 1006") > 0; }));
    ASSERT_TRUE(WaitFor([&] { return w.RetryPending(); }));
    EXPECT_EQ(PlayerEngine->EngineState(), esStopped) << c.mode;
    EXPECT_EQ(parts::btnPlay(w)->Bitmap(), w.BitmapList().Bitmap(7));
    // The failed row stays current until the retry moves on; nothing else is tried.
    EXPECT_EQ(CurConfig->now_psi, badRow) << c.mode;
    EXPECT_EQ(Back(badRow), kMarked);
    EXPECT_EQ(Count("fail 1004 -3"), 0u) << c.mode;
    // The first start comes only after the retry's 2000 ms, counted from the choice.
    ASSERT_TRUE(WaitPlaying(0, 6000)) << c.mode;
    EXPECT_GE(Since(t), 2000) << c.mode;
    EXPECT_FALSE(w.RetryPending());
    EXPECT_EQ(CurConfig->now_psi, c.plays) << c.mode;
    EXPECT_EQ(PlayerEngine->CurSong(), c.songs[size_t(c.plays)].path);
    const std::string title = c.songs[size_t(c.plays)].title.toStdString();
    const std::string singer = c.songs[size_t(c.plays)].singer.toStdString();
    ASSERT_TRUE(WaitFor([&] { return CountReports("1 " + title + " " + singer) == 1; }));
    // Only the song that played is reported as started.
    Settle(200);
    EXPECT_EQ(Reports().size(), 1u) << c.mode;
    EXPECT_EQ(CountReports("1 Bad Nobody"), 0u);
    window.reset();
    ClearSongList();
  }
}

TEST_F(PlaybackControl, FailuresWhileARetryIsPendingAreDroppedSoItMovesOnOnce) {
  TunitMain& w = OpenWith(Tones(4, 8), 1001, 0);
  Choose(0);
  ASSERT_TRUE(WaitPlaying(0));
  QElapsedTimer t;
  t.start();
  // A failure callback with efOpenBusy while row 0 plays stops the engine and schedules a retry.
  PlayerEngine->OnAudioFail()(esFinished, efOpenBusy);
  EXPECT_TRUE(w.RetryPending());
  EXPECT_EQ(PlayerEngine->EngineState(), esStopped);
  Settle(500);
  // A second failure 500 ms later is dropped, so the retry still fires 2000 ms after the first
  // failure and moves on once, to row 1.
  PlayerEngine->OnAudioFail()(esOpenFailed, 2);
  ASSERT_TRUE(WaitFor([&] { return CurConfig->now_psi != 0; }, 6000));
  EXPECT_GE(Since(t), 2000);
  EXPECT_EQ(CurConfig->now_psi, 1);
  ASSERT_TRUE(WaitPlaying(1));
  EXPECT_FALSE(w.RetryPending());
  // A second retry would come 2000 ms after the second failure.
  Settle(int(std::max(0.0, 3000 - Since(t))));
  // Waiting until 3000 ms after the first failure passes the 2500 ms at which such a retry would
  // land, and row 1 is still current.
  EXPECT_EQ(CurConfig->now_psi, 1);
  EXPECT_EQ(PlayerEngine->EngineState(), esPlaying);
}

TEST_F(PlaybackControl, AListWhereEverySongFailsKeepsCyclingQuietlyOncePerRetry) {
  std::vector<Song> bad;
  for (int i = 0; i < 3; ++i)
    bad.push_back(
        {QStringLiteral("Bad%1").arg(i), "Nobody", Missing(QStringLiteral("%1.mp3").arg(i))});
  // Three missing files in random mode make every start fail.
  TunitMain& w = OpenWith(bad, 1002, 0);
  Choose(0);
  QElapsedTimer t;
  t.start();
  std::vector<double> opensFailed;
  size_t seen = 0;
  // For 4500 ms, events are processed in slices of up to 10 ms, and the time of each "finish 1006"
  // is noted.
  while (Since(t) < 4500) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (; seen < events.size(); ++seen)
      if (events[seen] == "finish 1006") opensFailed.push_back(Since(t));
  }
  // At the start, after the first retry and after the second: never faster.
  ASSERT_GE(opensFailed.size(), 2u);
  EXPECT_LE(opensFailed.size(), 3u);
  // The 1900 ms bound allows 100 ms of timer slack below the 2000 ms retry.
  for (size_t i = 1; i < opensFailed.size(); ++i)
    EXPECT_GE(opensFailed[i] - opensFailed[i - 1], 1900) << i;
  EXPECT_EQ(Count("event 1002"), 0u);
  // The current row stays within the three rows.
  EXPECT_GE(CurConfig->now_psi, 0);
  EXPECT_LT(CurConfig->now_psi, 3);
  // The window still answers: a click on next works at once.
  w.btnNextClick(nullptr);
  EXPECT_GE(CurConfig->now_psi, 0);
}

TEST_F(PlaybackControl, ClicksDuringARetryAndARetryInsideAPageSwitchLeaveOneSongPlaying) {
  TunitMain& w = OpenWith(Tones(5, 8), 1001, 0);
  Choose(0);
  ASSERT_TRUE(WaitPlaying(0));
  // Quick clicks on next: the second and third starts are refused while the first opens.
  w.btnNextClick(nullptr);
  w.btnNextClick(nullptr);
  w.btnNextClick(nullptr);
  // Each click still advances the index, so row 3 is current while row 1 opens, and the two
  // refusals leave a retry pending.
  EXPECT_EQ(CurConfig->now_psi, 3);
  EXPECT_TRUE(w.RetryPending());
  EXPECT_EQ(Count("fail 1004 -3"), 2u);
  ASSERT_TRUE(WaitPlaying(1));

  // The retry comes due while a page switch waits for its animation: the clock stands still
  // until 2.6 s have passed, so the next song starts inside the switch.
  const QList<QTimer*> clock = w.Scene()->findChildren<QTimer*>();
  for (QTimer* t : clock) t->stop();
  QTimer::singleShot(2600, w.Scene(), [clock] {
    for (QTimer* t : clock) t->start();
  });
  // By the time btnSearchClick returns, the retry has moved from row 3 to row 4 and the online
  // page is shown.
  w.btnSearchClick(nullptr);
  EXPECT_FALSE(w.RetryPending());
  EXPECT_EQ(CurConfig->now_psi, 4);
  EXPECT_TRUE(parts::RectangleOL(w)->Visible());
  ASSERT_TRUE(WaitPlaying(2));
  EXPECT_EQ(PlayerEngine->CurSong(), w.Row(4)->TagString());
  EXPECT_EQ(Back(4), kMarked);
  // Only row 4 keeps the grey mark.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Back(i), 0u) << i;
  Settle(300);
  EXPECT_EQ(PlayerEngine->EngineState(), esPlaying);
  // Three starts in all: rows 0, 1 and 4.
  EXPECT_EQ(Count("event 1002"), 3u);
}

TEST_F(PlaybackControl, AChoiceOfTheUserDropsAPendingRetry) {
  struct Case {
    const char* name;
    std::function<void(TunitMain&)> choose;
    int32_t plays;  // the row playing once the retry's time has passed
  };
  // Each case is a choice made while a retry is pending, with the row that must then play. The
  // hand-over adds a fifth file, which becomes row 4.
  const Case cases[] = {
      {"next", [](TunitMain& w) { w.btnNextClick(parts::btnNext(w)); }, 1},
      {"play", [](TunitMain& w) { w.btnPlayClick(parts::btnPlay(w)); }, 0},
      {"row", [](TunitMain& w) {
         w.Scene()->UpdateScene();
         w.Scene()->PointerMove(At(w.Row(2)));
         w.Scene()->Click(At(w.Row(2)));
       }, 2},
      {"hand-over", [this](TunitMain& w) { w.OpenCommandLineFile(Tone("handed.wav", 8)); }, 4},
  };
  for (const Case& c : cases) {
    events.clear();
    TunitMain& w = OpenWith(Tones(4, 8), 1001, 0);
    Choose(0);
    ASSERT_TRUE(WaitPlaying(0)) << c.name;
    // A failure with efOpenBusy stops row 0 and leaves a retry pending.
    PlayerEngine->OnAudioFail()(esFinished, efOpenBusy);
    ASSERT_TRUE(w.RetryPending());
    QElapsedTimer t;
    t.start();
    c.choose(w);
    EXPECT_FALSE(w.RetryPending()) << c.name;
    ASSERT_TRUE(WaitPlaying(1)) << c.name;
    // Past the retry's time the chosen song still plays.
    Settle(int(std::max(0.0, 2800 - Since(t))));
    EXPECT_EQ(CurConfig->now_psi, c.plays) << c.name;
    EXPECT_EQ(PlayerEngine->CurSong(), w.Row(c.plays)->TagString()) << c.name;
    EXPECT_EQ(PlayerEngine->EngineState(), esPlaying) << c.name;
    // Two starts: row 0 and the chosen row. The dropped retry added none.
    EXPECT_EQ(Count("event 1002"), 2u) << c.name;
    window.reset();
    ClearSongList();
  }
}
