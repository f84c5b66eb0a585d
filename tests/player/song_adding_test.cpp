// Adding songs through the add button: rows numbered from the largest stored id in the
// dialog's order, the duplicate test against the rows' captions, and every row ending with
// the id its song is stored under, also when the store keeps an earlier copy, when two
// batches run at once, when a row goes before its batch is stored and when a batch fails.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxImage.h"

#include <set>

using SongAdding = PlayListFixture;

TEST_F(SongAdding, RowsAreNumberedFromTheLargestStoredIdInTheDialogsOrder) {
  // Seven songs stored, the largest id 7.
  std::vector<Song> songs = Tones(7, 0.5);
  TunitMain& w = OpenWith(songs, 1001);
  ASSERT_EQ(GetMaxSongId(), 7);
  const QStringList files = {TaggedTone("c.wav", 0.5, "C", "Zed"),
                             TaggedTone("a.wav", 0.5, "A", "Abe"),
                             TaggedTone("b.wav", 0.5, "B", "Max")};
  AddFiles(files);
  ASSERT_EQ(Rows(), 10);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TagOf(7 + i), 8 + i);
    EXPECT_EQ(PathOf(7 + i), files[i]);
  }
  EXPECT_EQ(TitleOf(7), "C");
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  ASSERT_TRUE(WaitBatches());
  ExpectTagsStored();
  EXPECT_EQ(Stored().at(files[2]), 10);
}

TEST_F(SongAdding, AnEmptyStoreNumbersFromOneAndACancelledDialogBringsTheTipBack) {
  TunitMain& w = Open();
  EXPECT_TRUE(parts::imgTip(w)->Visible());
  AddFiles({});
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(parts::imgTip(w)->Visible());
  // The tip itself opens the dialog.
  window->SetOpenDialog([this] { return QStringList{Tone("one.wav", 0.5)}; });
  Click(parts::imgTip(w));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(TagOf(0), 1);
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  ASSERT_TRUE(WaitBatches());
  ExpectTagsStored();
}

TEST_F(SongAdding, AListedSongAddsNoRowButMakesItCurrentAndUsesUpItsNumber) {
  TunitMain& w = OpenWith(Tones(3, 0.5), 1001, 2);
  const int32_t nowPlaying = CurConfig->now_psi;
  // Title1 by Singer1 is row 1; the same title and singer from another file is found.
  AddFiles({TaggedTone("again.wav", 0.5, "Title1", "Singer1", "other album"),
            TaggedTone("new.wav", 0.5, "New", "Someone")});
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(CurConfig->now_psi, 1);
  EXPECT_NE(nowPlaying, 1);
  EXPECT_EQ(TitleOf(3), "New");
  EXPECT_EQ(TagOf(3), 5) << "the found song used up number 4";
  // A song without a singer shows "未知歌手", so it is never found: it shows twice.
  const QString lonely = TaggedTone("lonely.wav", 0.5, "Lonely", "");
  AddFiles({lonely});
  AddFiles({lonely});
  ASSERT_EQ(Rows(), 6);
  EXPECT_EQ(w.Row(4)->Binding("Caption"), "Lonely - 未知歌手");
  EXPECT_EQ(w.Row(5)->Binding("Caption"), "Lonely - 未知歌手");
  ASSERT_TRUE(WaitBatches());
  // The store kept one record for both rows: both show its id.
  EXPECT_EQ(TagOf(4), TagOf(5));
  ExpectTagsStored();
}

TEST_F(SongAdding, RowsTakeTheirStoredIdsWhenTheStoreKeepsAnEarlierCopy) {
  // "Lonely" without a singer is stored and listed; adding it again gives a second row,
  // but the store keeps the first record, so the row numbered 3 is stored under 1 and the
  // next song of the batch, numbered 4, under 3.
  const QString lonely = TaggedTone("lonely.wav", 0.5, "Lonely", "");
  OpenWith({{"Lonely", "", lonely}, {"Two", "S", Tone("two.wav", 0.5)}}, 1001);
  Sql("update quavel_lst set s_artist = ''");
  const QString next = TaggedTone("next.wav", 0.5, "Next", "S");
  AddFiles({lonely, next});
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(TagOf(2), 3);
  EXPECT_EQ(TagOf(3), 4);
  ASSERT_TRUE(WaitBatches());
  EXPECT_EQ(TagOf(2), 1);
  EXPECT_EQ(TagOf(3), 3);
  EXPECT_EQ(Stored().at(next), 3);

  // Deleting "Next" removes its record only; deleting one "Lonely" row keeps the record the
  // other row still shows; deleting that one removes it.
  DeleteRow(3);
  EXPECT_EQ(Stored().count(next), 0u);
  EXPECT_EQ(Stored().size(), 2u);
  DeleteRow(2);
  EXPECT_EQ(Stored().count(lonely), 1u);
  DeleteRow(0);
  EXPECT_EQ(Stored().count(lonely), 0u);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(TitleOf(0), "Two");
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(SongAdding, TwoBatchesAtOnceGiveEachRowItsOwnIdAndEachDeletionItsOwnRecord) {
  TunitMain& w = OpenWith(Tones(2, 0.5), 1001);
  QStringList first, second;
  for (int i = 0; i < 6; ++i) first << TaggedTone(QString("f%1.wav").arg(i), 0.3, QString("F%1").arg(i), "S");
  for (int i = 0; i < 4; ++i) second << TaggedTone(QString("g%1.wav").arg(i), 0.3, QString("G%1").arg(i), "S");
  {
    // Both adds read the same largest id while the file is held by another program, until
    // the end of this block.
    WriteLock lock(60000);
    AddFiles(first);
    AddFiles(second);
    EXPECT_EQ(TagOf(2), 3);
    EXPECT_EQ(TagOf(8), 3) << "numbered alike";
  }
  ASSERT_TRUE(WaitBatches());
  ASSERT_EQ(Rows(), 12);
  ExpectTagsStored();
  std::set<int32_t> ids;
  for (int i = 0; i < Rows(); ++i) ids.insert(TagOf(i));
  EXPECT_EQ(ids.size(), 12u);

  // Each deletion removes exactly the record of its row.
  for (int left = 12; left > 0; --left) {
    ASSERT_EQ(Rows(), left);
    const int i = left / 2;
    const QString path = PathOf(i);
    const size_t before = Stored().size();
    DeleteRow(i);
    EXPECT_EQ(Stored().count(path), 0u) << path.toStdString();
    EXPECT_EQ(Stored().size(), before - 1);
    ExpectTagsStored();
  }
  EXPECT_TRUE(parts::imgTip(w)->Visible());
}

TEST_F(SongAdding, ARowDeletedBeforeItsBatchIsStoredTakesItsRecordWithIt) {
  OpenWith(Tones(3, 0.5), 1001);
  QStringList files;
  for (int i = 0; i < 12; ++i) files << TaggedTone(QString("n%1.wav").arg(i), 0.3, QString("N%1").arg(i), "S");
  {
    WriteLock lock(300);
    AddFiles(files);
    // The last row of the batch goes while the first is still waiting for the file.
    DeleteRow(Rows() - 1);
    DeleteRow(4);
  }
  ASSERT_TRUE(WaitBatches());
  const auto stored = Stored();
  EXPECT_EQ(stored.count(files[11]), 0u);
  EXPECT_EQ(stored.count(files[1]), 0u);
  EXPECT_EQ(stored.size(), 3u + 10u);
  ASSERT_EQ(Rows(), 13);
  ExpectTagsStored();
}

TEST_F(SongAdding, ClearingWhileABatchRunsLeavesAnEmptyStoreAndKeepsTheNextAdd) {
  TunitMain& w = OpenWith(Tones(3, 0.5), 1001);
  QStringList files;
  for (int i = 0; i < 10; ++i) files << TaggedTone(QString("c%1.wav").arg(i), 0.3, QString("C%1").arg(i), "S");
  // One of the batch is a song already listed (no row of its own).
  files << w.Row(0)->TagString();
  const QString later = TaggedTone("later.wav", 0.3, "Later", "S");
  {
    // Released within the window's own wait for the store.
    WriteLock lock(200);
    AddFiles(files);
    ClearList();
    EXPECT_EQ(Rows(), 0);
    AddFiles({later});
  }
  ASSERT_TRUE(WaitBatches());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.count(later), 1u);
  ASSERT_EQ(Rows(), 1);
  ExpectTagsStored();
  EXPECT_EQ(CurConfig->now_psi, 0);
}

TEST_F(SongAdding, RowsOfAFailedBatchHaveNoRecordSoTheirDeletionRemovesNoOtherSong) {
  OpenWith(Tones(2, 0.5), 1001);
  Sql("create trigger refuse before insert on quavel_lst begin select raise(abort, 'refused'); end");
  const QString lost = TaggedTone("lost.wav", 0.3, "Lost", "S");
  AddFiles({lost});
  ASSERT_TRUE(WaitBatches());
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(TagOf(2), 3);
  EXPECT_EQ(Stored().count(lost), 0u);
  Sql("drop trigger refuse");
  // The next song gets the number the lost one was shown with.
  const QString kept = TaggedTone("kept.wav", 0.3, "Kept", "S");
  AddFiles({kept});
  ASSERT_TRUE(WaitBatches());
  EXPECT_EQ(TagOf(3), 3);
  EXPECT_EQ(Stored().at(kept), 3);
  DeleteRow(2);
  EXPECT_EQ(Stored().count(kept), 1u);
  EXPECT_EQ(Rows(), 3);
  ExpectTagsStored();
}

TEST_F(SongAdding, AStoreThatCannotBeReadEndsTheAddBeforeAnythingIsAdded) {
  TunitMain& w = Open();
  Sql("alter table quavel_lst rename to moved");
  AddFiles({Tone("x.wav", 0.3)});
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(parts::imgTip(w)->Visible()) << "the add ended before its last step";
  EXPECT_FALSE(w.RecordsWaiting());
}
