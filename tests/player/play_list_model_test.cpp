// The play list's records: texts kept as given in either width, the caption index of the
// duplicate test, and the local search's LIKE as SQLite itself takes it.
#include "platform/sqlite/SQLiteTable3.h"
#include "player/PlayListModel.h"
#include "store/UnitStore.h"

#include <gtest/gtest.h>

namespace {

struct Texts {
  QString title, singer, album, path, url;
};

// The last entry starts with a NUL, which must be kept as a character and must not end the text.
const Texts kTexts[] = {
    {"Song 1", "Singer", "Album", "/music/a.mp3", ""},
    {"", "", "", "", "http://127.0.0.1/a.mp3"},
    {"Ünïcödé ÿ", "é", "", "/m/ß.mp3", ""},            // Latin-1 beyond ASCII
    {"夜曲", "周杰伦", "十一月的萧邦", "/音乐/夜曲.mp3", ""},  // wide
    {"🎵 x", "a", "b", "/c", "d"},                      // beyond the BMP
    {QString(QChar(0)) + "n", "s", "", "/p", ""},       // a NUL kept as a character
};

// Checks every text field and the values derived from them. The path wins over the url, an empty
// title or singer shows as its placeholder, and the caption is title, " - " and singer.
void ExpectTexts(const TPlaySong& s, const Texts& t) {
  EXPECT_EQ(s.Text(TPlaySong::Title), t.title);
  EXPECT_EQ(s.Text(TPlaySong::Singer), t.singer);
  EXPECT_EQ(s.Text(TPlaySong::Album), t.album);
  EXPECT_EQ(s.Text(TPlaySong::Path), t.path);
  EXPECT_EQ(s.Text(TPlaySong::Url), t.url);
  EXPECT_EQ(s.IsEmpty(TPlaySong::Title), t.title.isEmpty());
  EXPECT_EQ(s.PathOrUrl(), t.path.isEmpty() ? t.url : t.path);
  EXPECT_EQ(s.ShownTitle(), t.title.isEmpty() ? QStringLiteral("未知歌曲") : t.title);
  EXPECT_EQ(s.ShownSinger(), t.singer.isEmpty() ? QStringLiteral("未知歌手") : t.singer);
  EXPECT_EQ(s.Caption(), s.ShownTitle() + " - " + s.ShownSinger());
  EXPECT_TRUE(s.CaptionIs(s.Caption()));
  EXPECT_EQ(s.CaptionKey(), TPlaySong::CaptionKey(s.Caption()));
}

}  // namespace

TEST(PlayListRecords, TextsReadBackAsGivenFromQtTextsAndFromUtf8) {
  for (const Texts& t : kTexts) {
    SCOPED_TRACE(t.title.toStdString());
    ExpectTexts(TPlaySong(t.title, t.singer, t.album, t.path, t.url), t);
    // These arrays live for the whole iteration, because the string_views passed to FromUtf8 point
    // into them.
    const QByteArray u[] = {t.title.toUtf8(), t.singer.toUtf8(), t.album.toUtf8(),
                            t.path.toUtf8(), t.url.toUtf8()};
    const auto view = [](const QByteArray& b) { return std::string_view(b.data(), size_t(b.size())); };
    ExpectTexts(*TPlaySong::FromUtf8(view(u[0]), view(u[1]), view(u[2]), view(u[3]), view(u[4])),
                t);
  }
}

TEST(PlayListRecords, CaptionsAreFoundOnlyWhenWhole) {
  TPlayListModel m;
  for (const Texts& t : kTexts)
    m.Append(std::make_shared<TPlaySong>(t.title, t.singer, t.album, t.path, t.url));
  // This record has the first record's caption and sits at index 6, one past the six kTexts
  // records.
  m.Append(std::make_shared<TPlaySong>("Song 1", "Singer", "", "/other.mp3", ""));
  // With a duplicate caption the first index is returned.
  EXPECT_EQ(m.FindCaption("Song 1 - Singer"), 0);
  // The record whose texts are all empty is found by its placeholder caption.
  EXPECT_EQ(m.FindCaption("未知歌曲 - 未知歌手"), 1);
  EXPECT_EQ(m.FindCaption("夜曲 - 周杰伦"), 3);
  for (const char* miss : {"Song 1 - Singe", "Song 1 - Singer ", "Song 1 -Singer", "Song 1",
                           " - ", "", "未知歌曲 - "})
    EXPECT_EQ(m.FindCaption(QString::fromUtf8(miss)), -1) << miss;
  // Removing the first record moves the duplicate down to index 5, the last one.
  m.Remove(0);
  EXPECT_EQ(m.FindCaption("Song 1 - Singer"), int32_t(std::size(kTexts)) - 1);
  m.Remove(m.Count() - 1);
  EXPECT_EQ(m.FindCaption("Song 1 - Singer"), -1);
  m.Clear();
  EXPECT_EQ(m.FindCaption("夜曲 - 周杰伦"), -1);
}

// Each text against each keyword: the record's answer is SQLite's own.
TEST(PlayListRecords, LikeMatchesAsSqlite) {
  const QString texts[] = {"ABC song", "50% off", "it's me", "a_b", "axb", "월광", "Ä",
                           "夜曲 x", "", "🎵 tune", "aaab", "abab", "x%y_z", "ÄäAa",
                           QString(QChar(0)) + "hidden", "tail" + QString(QChar(0)) + "cut"};
  // The keywords include the wildcards % and _, a quote, case variants inside and beyond ASCII, a
  // backslash, and a leading NUL.
  const QString keywords[] = {"abc", "ABC", "50%", "a_b", "it's", "'", "夜", "ä", "Ä",
                              "nothing", "%", "_", "__", "a%b", "%a%b%", "a_", "_b",
                              "ab_b", "🎵", "_ tune", "aab", "b%", "x\\%y", "%%", "hidden",
                              "cut", "tail", QString(QChar(0)) + "a", "A%A"};
  // An in-memory database gives SQLite's own answer to each comparison.
  platform::TSQLiteDatabase db(":memory:");
  for (const QString& text : texts) {
    const TPlaySong song(text, "", "", "", "");
    for (const QString& keyword : keywords) {
      // SQLite takes the text up to its first NUL, as QuotedStr leaves none in the query.
      const QString stored = text.left(text.indexOf(QChar(0)) < 0 ? text.size()
                                                                  : text.indexOf(QChar(0)));
      // The query asks SQLite whether the stored text matches '%keyword%', and column m reads "1"
      // for a match. Like, given the whole text, must agree.
      const QString storedSql = "select " + QuotedStr(stored) + " like " +
                                QuotedStr("%" + keyword + "%") + " as m";
      const bool sqlite = db.GetTable(storedSql)->FieldAsString(QStringLiteral("m")) == "1";
      EXPECT_EQ(song.Like(TPlaySong::Title, TLikePattern(keyword)), sqlite)
          << text.toStdString() << " like %" << keyword.toStdString() << "%";
    }
  }
}
