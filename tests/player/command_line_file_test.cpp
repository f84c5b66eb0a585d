// The file named on the command line, and the same routine for a second start's hand-over:
// the text joined and trimmed becomes a row (or finds its row), is stored, marked and played.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxImage.h"

using CommandLineFile = PlayListFixture;

TEST_F(CommandLineFile, APathWithBlanksIsAddedMarkedPlayedAndStored) {
  OpenWith(Tones(2, 30), 1001, 1);
  const QString path = TaggedTone("my  song $x `y`.wav", 30, "Named", "Singer");
  window.reset();
  // The shell splits the path at its blanks; the pieces come back whole.
  QStringList args{"Zolta"};
  args << path.split(' ');
  TunitMain& w = Open(args);
  CountEvents(w);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(PathOf(2), path);
  EXPECT_EQ(TitleOf(2), "Named");
  EXPECT_EQ(TagOf(2), 3);
  EXPECT_EQ(CurConfig->now_psi, 2);
  EXPECT_EQ(Back(2), 0xFF808080u);
  EXPECT_EQ(Back(1), 0u);
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  EXPECT_EQ(PlayerEngine->CurSong(), path);
  ASSERT_TRUE(WaitBatches());
  ExpectTagsStored();
  EXPECT_EQ(Stored().count(path), 1u);
}

TEST_F(CommandLineFile, IntoAnEmptyListItHidesTheTipAndAMissingFileStillGetsARow) {
  const QString missing = Missing("not here.mp3");
  TunitMain& w = Open({"Zolta", "  " + missing + "\t"});
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(PathOf(0), missing);
  EXPECT_EQ(TitleOf(0), "missing-not here");
  EXPECT_EQ(CurConfig->now_psi, 0);
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  ASSERT_TRUE(WaitBatches());
  EXPECT_EQ(Stored().at(missing), 1);
}

TEST_F(CommandLineFile, AListedSongIsFoundAndPlayedWithoutANewRow) {
  std::vector<Song> songs = Tones(3, 30);
  OpenWith(songs, 1001, 0);
  window.reset();
  // The file of row 1 carries no tags: its title is its file name, so tag it as listed.
  const QString path = TaggedTone("tone1.wav", 30, "Title1", "Singer1", "Title1 album");
  TunitMain& w = Open({"Zolta", path});
  CountEvents(w);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(CurConfig->now_psi, 1);
  EXPECT_EQ(Back(1), 0xFF808080u);
  EXPECT_EQ(PlayerEngine->CurSong(), path);
  ASSERT_TRUE(WaitBatches());
  EXPECT_EQ(Stored().size(), 3u) << "the store's duplicate test kept one copy";
}

TEST_F(CommandLineFile, AHandOverWhileASongPlaysMovesTheMarkToTheNewRow) {
  TunitMain& w = OpenWith(Tones(3, 30), 1001, 0);
  const size_t before = Count("event 1002");
  Choose(1);
  ASSERT_TRUE(WaitPlaying(before));
  const QString path = TaggedTone("handed over.wav", 30, "Handed", "Over");
  const size_t playing = Count("event 1002");
  w.HandOverReceived(path);
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(CurConfig->now_psi, 3);
  EXPECT_EQ(Back(1), 0u) << "the row that played is no longer marked";
  EXPECT_EQ(Back(3), 0xFF808080u);
  EXPECT_TRUE(WaitPlaying(playing));
  EXPECT_EQ(PlayerEngine->CurSong(), path);
  // An empty hand-over does nothing.
  w.HandOverReceived(" \t ");
  EXPECT_EQ(Rows(), 4);
  ASSERT_TRUE(WaitBatches());
  ExpectTagsStored();
}
