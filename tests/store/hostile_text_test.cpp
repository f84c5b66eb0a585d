// Texts from users and files must never change a statement.
#include "store_fixture.h"

namespace {

// Each text mixes quotes, comment marks, LIKE wildcards, non-ASCII letters, characters outside the
// Basic Multilingual Plane, control characters or a 10000-character run. A text's place in this
// list is its song's place in the batch below, so reordering it changes which ids the later checks
// expect; index 1 is used by itself further down.
std::vector<QString> HostileTexts() {
  return {
      QStringLiteral("'); drop table quavel_lst; --"),
      QStringLiteral("' or '1'='1"),
      QStringLiteral("Don't Stop"),
      QStringLiteral("''"),
      QStringLiteral("'"),
      QStringLiteral("100% _pure_"),
      QStringLiteral("\\' \" ; -- /* */"),
      QStringLiteral("月亮代表我的心"),
      QStringLiteral("🎵 emoji 🎸 surrogates"),
      QStringLiteral("line\nbreak\ttab\r"),
      QString(10000, QLatin1Char('x')) + QStringLiteral("'end"),
  };
}

}  // namespace

TEST_F(StoreTest, HostileTextsAreStoredFoundAndRecognisedUnchanged) {
  Init();
  const auto texts = HostileTexts();
  TSongList batch;
  for (const QString& t : texts) {
    auto s = Song(t, t + QStringLiteral(" album"), t + QStringLiteral(" singer"));
    s->s_path = QStringLiteral("/music/") + t;
    s->s_url = QStringLiteral("http://127.0.0.1/") + t;
    batch.push_back(std::move(s));
  }
  // InsertSongs returns one id per batch entry in batch order, so on a fresh store these are 1 to
  // 11.
  const auto ids = InsertSongs(batch);
  ASSERT_EQ(ids.size(), texts.size());

  // Sort code 0 lists rows in id order, so stored[i] is the song built from texts[i].
  const TSongList stored = ListSongs(0);
  ASSERT_EQ(stored.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(stored[i]->s_id, ids[i]);
    EXPECT_EQ(stored[i]->s_title, texts[i]);
    EXPECT_EQ(stored[i]->s_artist, texts[i] + QStringLiteral(" album"));
    EXPECT_EQ(stored[i]->s_singer, texts[i] + QStringLiteral(" singer"));
    EXPECT_EQ(stored[i]->s_path, QStringLiteral("/music/") + texts[i]);
    EXPECT_EQ(stored[i]->s_url, QStringLiteral("http://127.0.0.1/") + texts[i]);
  }

  // The keyword finds its own song (and, for % and _, perhaps others), never fails.
  for (size_t i = 0; i < texts.size(); ++i) {
    // The whole text is the keyword, so each one must at least match its own title.
    const auto found = Ids(SearchSongs(texts[i]));
    EXPECT_NE(std::find(found.begin(), found.end(), ids[i]), found.end()) << i;
  }
  // The text shaped like an always-true condition matches only song 1's own row; if it had become
  // part of the statement, every row would come back.
  EXPECT_EQ(Ids(SearchSongs(QStringLiteral("' or '1'='1"))), std::vector<TSongId>{ids[1]});

  // Added again: every one is recognised as stored.
  EXPECT_EQ(InsertSongs(batch), ids);
  // The second insert added no rows: the highest id is still 11, the number of texts.
  EXPECT_EQ(GetMaxSongId(), TSongId(texts.size()));
  // Only these three tables exist, so the drop text in the first entry removed nothing.
  EXPECT_EQ(Scalar(QStringLiteral("select group_concat(name) from sqlite_master")),
            "quavel_config,quavel_lst,quavel_lst_dup");
}

// Each text is saved into a copy of the loaded settings and then read back. con_volv staying 100
// shows that the other fields are rewritten unchanged.
TEST_F(StoreTest, HostileSettingsTextsRoundTrip) {
  Init();
  for (const QString& t : HostileTexts()) {
    TTSC c = *LoadConfig();
    c.skin_name = t;
    c.skin_path = t + QStringLiteral("/path");
    SaveConfig(&c);
    const TTSC* back = LoadConfig();
    EXPECT_EQ(back->skin_name, t);
    EXPECT_EQ(back->skin_path, t + QStringLiteral("/path"));
    EXPECT_EQ(back->con_volv, 100);
  }
  // After eleven saves the table still holds a single row.
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from quavel_config")), "1");
}

// SQLite ends a statement's text at a NUL, so a NUL is left out of what is stored; every
// other character is kept.
TEST_F(StoreTest, NulCharactersAreLeftOutOfStoredTexts) {
  Init();
  // A QChar with code 0, placed inside, at the end of and at the start of the texts below.
  const QChar nul(0);
  auto s = Song(QStringLiteral("a") + nul + QStringLiteral("b'c"), QStringLiteral("al") + nul,
                nul + QStringLiteral("歌手\n"));
  s->s_url = QStringLiteral("http://127.0.0.1/") + nul + QStringLiteral("x");
  TSongList batch;
  batch.push_back(std::move(s));
  const auto ids = InsertSongs(batch);
  ASSERT_EQ(ids, std::vector<TSongId>{1});
  const TSongList stored = ListSongs(0);
  ASSERT_EQ(stored.size(), 1u);
  // Only the NUL is dropped; the quote after it is kept.
  EXPECT_EQ(stored[0]->s_title, QStringLiteral("ab'c"));
  EXPECT_EQ(stored[0]->s_artist, QStringLiteral("al"));
  EXPECT_EQ(stored[0]->s_singer, QStringLiteral("歌手\n"));
  EXPECT_EQ(stored[0]->s_url, QStringLiteral("http://127.0.0.1/x"));
  // The same song handed over again is recognised as stored.
  EXPECT_EQ(InsertSongs(batch), ids);

  TTSC c = *LoadConfig();
  c.skin_name = QStringLiteral("3") + nul;
  SaveConfig(&c);
  // The settings text loses its NUL in the same way.
  EXPECT_EQ(LoadConfig()->skin_name, QStringLiteral("3"));
}
