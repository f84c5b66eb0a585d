// Deleting one song by its row's delete button and clearing the list: the question first,
// the three cases by the number of rows, the current row moved so that it always names a
// row, the song that plays kept or the next one started, and the store changed with them.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxImage.h"

#include <QDateTime>

class SongDeleting : public PlayListFixture {
 protected:
  // Five rows in list loop with row `playing` playing, past its start.
  TunitMain& FiveWith(int playing) {
    TunitMain& w = OpenWith(Tones(5, 30), 1001, 0);
    const size_t before = Count("event 1002");
    Choose(playing);
    EXPECT_TRUE(WaitPlaying(before));
    EXPECT_TRUE(WaitFor([&] { return parts::musicProgress(w)->Value() > 0; }));
    return w;
  }
  QString Playing() const { return PlayerEngine->CurSong(); }
};

TEST_F(SongDeleting, WithThreeOrMoreRowsThePlayingSongGoesOnOrTheNextOneStarts) {
  const struct {
    int playing, deleted;
    int32_t nowPsi;      // afterwards
    int startedSong;     // song number now playing (-1: the one that played goes on)
  } cases[] = {
      {3, 2, 2, -1},  // the row above the playing one
      {3, 3, 3, 4},   // the playing row: the one after it starts
      {4, 4, 3, 3},   // the playing last row: the new last row starts
      {0, 0, 0, 1},   // the playing first row: the new first row starts
      {1, 3, 1, -1},  // a row below the playing one
  };
  for (const auto& c : cases) {
    events.clear();
    TunitMain& w = FiveWith(c.playing);
    const QString song = Playing();
    const size_t starts = Count("event 1002");
    DeleteRow(c.deleted);
    ASSERT_EQ(Rows(), 4);
    EXPECT_EQ(CurConfig->now_psi, c.nowPsi) << c.playing << "/" << c.deleted;
    if (c.startedSong < 0) {
      Settle(200);
      EXPECT_EQ(Playing(), song);
      EXPECT_EQ(Count("event 1002"), starts) << "nothing restarted";
    } else {
      EXPECT_TRUE(WaitPlaying(starts));
      EXPECT_EQ(Playing(), Media(QString("tone%1.wav").arg(c.startedSong)));
      EXPECT_EQ(Back(c.nowPsi), 0xFF808080u);
    }
    EXPECT_EQ(Stored().count(Media(QString("tone%1.wav").arg(c.deleted))), 0u);
    EXPECT_EQ(Stored().size(), 4u);
    EXPECT_FALSE(parts::imgTip(w)->Visible());
    window.reset();
    ClearSongList();
  }
}

TEST_F(SongDeleting, TheCurrentRowDeletedAtTheStartOfItsSongLeavesTheIndexOnARealRow) {
  // The progress bar stands at 0: nothing starts, and the current index names the row that
  // followed, or the new last row when the last one went.
  for (int deleted : {2, 4}) {
    TunitMain& w = OpenWith(Tones(5, 30), 1001, deleted);
    ASSERT_EQ(parts::musicProgress(w)->Value(), 0);
    DeleteRow(deleted);
    EXPECT_EQ(CurConfig->now_psi, deleted == 4 ? 3 : 2);
    EXPECT_LT(CurConfig->now_psi, Rows());
    Settle(200);
    EXPECT_EQ(Count("event 1002"), 0u);
    window.reset();
    ClearSongList();
  }
}

TEST_F(SongDeleting, OfTwoRowsTheOneLeftStartsFromItsBeginning) {
  for (int deleted : {0, 1}) {
    events.clear();
    TunitMain& w = FiveWith(1);
    DeleteRow(4);
    DeleteRow(3);
    DeleteRow(2);
    ASSERT_EQ(Rows(), 2);
    ASSERT_TRUE(WaitFor([&] { return parts::musicProgress(w)->Value() > 0; }));
    const size_t starts = Count("event 1002");
    DeleteRow(deleted);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(CurConfig->now_psi, 0);
    EXPECT_TRUE(WaitPlaying(starts)) << deleted;
    EXPECT_EQ(Playing(), w.Row(0)->TagString());
    EXPECT_EQ(Back(0), 0xFF808080u);
    window.reset();
    ClearSongList();
  }
}

TEST_F(SongDeleting, TheOnlyRowStopsPlaybackAndShowsTheTip) {
  TunitMain& w = OpenWith(Tones(1, 30), 1001);
  const size_t before = Count("event 1002");
  Choose(0);
  ASSERT_TRUE(WaitPlaying(before));
  DeleteRow(0);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(PlayerEngine->EngineState(), esStopped);
  EXPECT_EQ(parts::musicProgress(w)->Value(), 0);
  EXPECT_TRUE(parts::imgTip(w)->Visible());
  EXPECT_EQ(CurConfig->now_psi, 0);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(SongDeleting, CancellingEitherQuestionChangesNothing) {
  UseServer();
  TunitMain& w = OpenWith(Tones(3, 5), 1001, 1);
  DeleteRow(1, false);
  ClearList(false);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Stored().size(), 3u);
  EXPECT_EQ(CurConfig->now_psi, 1);
  Settle(300);
  for (const auto& r : server.Requests()) {
    EXPECT_EQ(r.body.find("btnDelete"), std::string::npos);
    EXPECT_EQ(r.body.find("btnClearlist"), std::string::npos);
  }
  EXPECT_EQ(parts::labelDel(w)->Text(), "是否清空音乐列表");
}

TEST_F(SongDeleting, TheRowWhoseButtonWasPressedGoesEvenWhenTheSongChangesMeanwhile) {
  TunitMain& w = OpenWith(Tones(4, 30), 1001, 0);
  const QString pressed = w.Row(2)->TagString();
  // While the question is open the next song starts.
  QTimer::singleShot(0, [&] {
    WaitFor([&] { return parts::MsgPop(w)->IsOpen(); }, 2000);
    w.btnNextClick(nullptr);
  });
  DeleteRow(2);
  ASSERT_EQ(Rows(), 3);
  for (int i = 0; i < Rows(); ++i) EXPECT_NE(PathOf(i), pressed);
  EXPECT_EQ(Stored().count(pressed), 0u);
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(SongDeleting, ClearingStopsAndEmptiesListAndTableButNotTheSettings) {
  TunitMain& w = OpenWith(Tones(3, 30), 1001, 2);
  const size_t before = Count("event 1002");
  Choose(2);
  ASSERT_TRUE(WaitPlaying(before));
  CurConfig->con_volv = 37;
  SaveConfig(CurConfig);
  ClearList();
  EXPECT_EQ(Rows(), 0);
  ASSERT_TRUE(WaitBatches());
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(PlayerEngine->EngineState(), esStopped);
  EXPECT_EQ(parts::musicProgress(w)->Value(), 0);
  EXPECT_TRUE(parts::imgTip(w)->Visible());
  EXPECT_EQ(CurConfig->now_psi, 0) << "names no row beyond the empty list";
  EXPECT_EQ(LoadConfig()->con_volv, 37);
  // The list fills again from the first number.
  AddFiles({Tone("again.wav", 1)});
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(TagOf(0), 1);
  ASSERT_TRUE(WaitBatches());
  ExpectTagsStored();
}

TEST_F(SongDeleting, AStoreThatRefusesKeepsTheRowsAndTheCurrentIndex) {
  TunitMain& w = OpenWith(Tones(4, 30), 1001, 3);
  Sql("create trigger refuse before delete on quavel_lst begin select raise(abort, 'refused'); end");
  DeleteRow(1);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(CurConfig->now_psi, 3);
  EXPECT_EQ(TitleOf(1), "Title1");
  ClearList();
  ASSERT_TRUE(WaitBatches());
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(CurConfig->now_psi, 3);
  EXPECT_EQ(TitleOf(1), "Title1");
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  EXPECT_EQ(Stored().size(), 4u);
  ExpectTagsStored();
  // The window goes on: once the store takes deletions again, they work.
  Sql("drop trigger refuse");
  DeleteRow(1);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(CurConfig->now_psi, 2);
  EXPECT_FALSE(parts::imgTip(w)->Visible());
}

// The list empties at once while the table is emptied behind it; a song added meanwhile is
// stored after the table was emptied, and a store that keeps its songs gives them back.
TEST_F(SongDeleting, ClearingAnswersAtOnceAndTheStoreFollows) {
  const struct {
    bool refused, twice;  // the store refuses; the emptied list is cleared once more
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto [refused, twice] : cases) {
    TunitMain& w = OpenWith(Tones(3, 30), 1001, 2);
    if (refused)
      Sql("create trigger refuse before delete on quavel_lst begin select raise(abort, 'x'); end");
    const QString later = TaggedTone("later.wav", 0.3, "Later", "S");
    {
      WriteLock lock;  // another program holds the store
      ClearList();
      EXPECT_EQ(Rows(), 0) << refused;
      EXPECT_TRUE(parts::imgTip(w)->Visible());
      if (twice) ClearList();
      AddFiles({later});
      ASSERT_EQ(Rows(), 1);
      EXPECT_EQ(TagOf(0), 1) << "numbered as in an empty list";
      EXPECT_FALSE(w.BatchesIdle());
    }
    ASSERT_TRUE(WaitBatches());
    const auto stored = Stored();
    if (!refused) {
      ASSERT_EQ(Rows(), 1);
      EXPECT_EQ(stored.size(), 1u);
      EXPECT_EQ(CurConfig->now_psi, 0);
    } else {
      // The songs come back before the one added since, which stays current.
      ASSERT_EQ(Rows(), 4);
      EXPECT_EQ(TitleOf(0), "Title0");
      EXPECT_EQ(TitleOf(3), "Later");
      EXPECT_EQ(stored.size(), 4u);
      EXPECT_EQ(CurConfig->now_psi, 3);
      Sql("drop trigger refuse");
    }
    EXPECT_EQ(stored.count(later), 1u);
    ExpectTagsStored();
    window.reset();
    ClearSongList();
  }
}

TEST_F(SongDeleting, AClearAskedForJustBeforeClosingIsDoneBeforeTheProcessEnds) {
  TunitMain& w = OpenWith(Tones(3, 30), 1001);
  {
    WriteLock lock(300);
    ClearList();
    w.close();
  }
  EXPECT_TRUE(Stored().empty());
}
