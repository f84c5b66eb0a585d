// Song records built from files: the title rule, the length in whole seconds, the time of
// adding in 64 bits, and file names that are odd, missing or not audio reaching the record
// unchanged.
#include "PlayListFixture.h"

#include "player/UnitPlayList.h"

#include <QDateTime>
#include <QFile>

using SongRecords = PlayListFixture;

TEST(FileTitle, IsTheNameAfterTheLastSlashWithoutItsExtension) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/music/a.b.mp3", "a.b"},
      {"/music/name", "name"},
      {"/music/.mp3", ""},
      {"plain.wav", "plain"},
      {"/music/dir.d/file", "file"},
      // On this system a backslash or colon is part of the file name.
      {"/music/a\\b.mp3", "a\\b"},
      {"/music/C:song.mp3", "C:song"},
      {"/music/歌 曲.flac", "歌 曲"},
      {"", ""},
      {"/music/", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileTitleFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
}

TEST(AddTime, IsYymmddhhmmAsANumberPastThirtyTwoBits) {
  EXPECT_EQ(AddTimeOf(QDateTime(QDate(2026, 3, 9), QTime(14, 5))), int64_t(2603091405));
  EXPECT_EQ(AddTimeOf(QDateTime(QDate(2009, 12, 31), QTime(23, 59))), int64_t(912312359));
  EXPECT_GT(AddTimeOf(QDateTime(QDate(2022, 1, 1), QTime(0, 0))), int64_t(2147483647));
}

TEST_F(SongRecords, TagsGiveTitleSingerAlbumAndRoundedLength) {
  Open();
  const struct {
    const char* name;
    double seconds;
    const char* title;  // tag
    const char* expectTitle;
    int32_t ltime;
  } cases[] = {
      {"t300.wav", 300, "Song", "Song", 300},
      {"t2997.wav", 299.7, "Song", "Song", 300},
      {"t12.wav", 1.2, "  lead", "  lead", 1},
      {"blank title.wav", 1, "   ", "blank title", 1},
      {"no.title.wav", 1, "", "no.title", 1},
  };
  for (const auto& c : cases) {
    const QString path = TaggedTone(c.name, c.seconds, c.title, "歌手", "专辑");
    TSongList list;
    const int64_t before = AddTimeOf(QDateTime::currentDateTime());
    SongFromFile(list, path);
    const int64_t after = AddTimeOf(QDateTime::currentDateTime());
    ASSERT_EQ(list.size(), 1u);
    const TTSL& s = *list[0];
    EXPECT_EQ(s.s_id, 0);
    EXPECT_EQ(s.s_title, QString::fromUtf8(c.expectTitle)) << c.name;
    EXPECT_EQ(s.s_path, path);
    EXPECT_EQ(s.s_singer, "歌手");
    EXPECT_EQ(s.s_artist, "专辑");
    EXPECT_TRUE(s.s_url.isEmpty());
    EXPECT_EQ(s.s_ltime, c.ltime) << c.name;
    EXPECT_GE(s.s_addtime, before);
    EXPECT_LE(s.s_addtime, after);
    EXPECT_EQ(s.s_nowplaytime, 0);
  }
}

TEST_F(SongRecords, FilesThatAreNotPlayableStillGiveARecordUnderTheirOwnName) {
  Open();
  QFile text(Media("notes.mp3"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is not audio");
  text.close();
  QFile empty(Media("empty.wav"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  const QString folder = Media("folder.ogg");
  QDir().mkpath(folder);
  const QStringList names = {
      Media("notes.mp3"),
      Media("empty.wav"),
      folder,
      Missing("gone.mp3"),
      Media("it's \"quoted\" $HOME `date`.wav"),
      Media("七里香 - 周杰伦.flac"),
      // Invalid UTF-8 in the name comes back as replacement characters: the name as text.
      Media(QString::fromUtf8("bad\xff\xfe.mp3")),
  };
  TSongList list;
  SongsFromFiles(list, names);
  ASSERT_EQ(list.size(), size_t(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    const TTSL& s = *list[size_t(i)];
    EXPECT_EQ(s.s_path, names[i]);
    EXPECT_EQ(s.s_title, FileTitleFromPath(names[i]));
    EXPECT_TRUE(s.s_singer.isEmpty());
    EXPECT_TRUE(s.s_artist.isEmpty());
    EXPECT_EQ(s.s_ltime, 0);
  }
}

// A long list is read on several threads: each record still belongs to its own file, in the
// order of the files, and a file that cannot be read gives its record where it stands.
TEST_F(SongRecords, ALongListKeepsEachFilesRecordInItsPlace) {
  Open();
  QStringList names;
  for (int i = 0; i < 40; ++i) {
    const QString n = QString::number(i);
    if (i % 5 == 3)
      names << Missing("gone" + n + ".wav");
    else if (i % 2)
      names << TaggedTone("tagged" + n + ".wav", 1 + i % 7, "Title " + n, "Singer " + n, "Album " + n);
    else
      names << Tone("plain" + n + ".wav", 1 + i % 4);
  }
  TSongList list;
  const int64_t before = AddTimeOf(QDateTime::currentDateTime());
  SongsFromFiles(list, names);
  const int64_t after = AddTimeOf(QDateTime::currentDateTime());
  ASSERT_EQ(list.size(), size_t(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    const TTSL& s = *list[size_t(i)];
    const QString n = QString::number(i);
    EXPECT_EQ(s.s_path, names[i]);
    const bool gone = i % 5 == 3, tagged = !gone && i % 2;
    EXPECT_EQ(s.s_title, tagged ? "Title " + n : FileTitleFromPath(names[i]));
    EXPECT_EQ(s.s_singer, tagged ? "Singer " + n : QString());
    EXPECT_EQ(s.s_artist, tagged ? "Album " + n : QString());
    EXPECT_EQ(s.s_ltime, gone ? 0 : tagged ? 1 + i % 7 : 1 + i % 4);
    EXPECT_GE(s.s_addtime, i ? list[size_t(i) - 1]->s_addtime : before);
    EXPECT_LE(s.s_addtime, after);
  }
}
