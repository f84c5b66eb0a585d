/*
 * Tests the song table quavel_lst through InsertSongs, ListSongs, ListSongRows, SearchSongs,
 * DeleteSong, ClearSongList and GetMaxSongId, each on a fresh store. They pin down id numbering
 * (highest id plus one, gaps left as they are, a freed highest id given again, a restart at 1
 * after a clear), duplicate detection by title, album and singer, the sort codes, LIKE matching in
 * search, and how rows with NULLs, texts or wide ids read back. Some tests write rows through the
 * fixture's Exec to reach states that InsertSongs cannot make.
 */
#include "store_fixture.h"

using V = std::vector<QString>;
using I = std::vector<TSongId>;

TEST_F(StoreTest, EmptyTable) {
  Init();
  EXPECT_TRUE(ListSongs(soAddTimeAsc).empty());
  EXPECT_TRUE(SearchSongs(QString()).empty());
  EXPECT_EQ(GetMaxSongId(), 0);
  // Deleting a missing id and clearing an empty table both succeed without changing anything.
  DeleteSong(1);
  ClearSongList();
  EXPECT_TRUE(InsertSongs({}).empty());
  EXPECT_EQ(GetMaxSongId(), 0);
}

TEST_F(StoreTest, EveryFieldIsStoredAndReadBack) {
  Init();
  auto s = std::make_unique<TTSL>();
  // s_id is ignored on insert: the row gets id 1, and the batch entry keeps 999.
  s->s_id = 999;  // neither read nor written
  s->s_title = QStringLiteral("Title");
  s->s_path = QStringLiteral("/music/a.flac");
  s->s_artist = QStringLiteral("Album");
  s->s_singer = QStringLiteral("Singer");
  s->s_url = QStringLiteral("http://127.0.0.1/a.mp3");
  s->s_ltime = -7;
  // 9912312359 is above 4294967296, so the round trip shows the add time is read and written as 64
  // bits.
  s->s_addtime = 9912312359;  // above 32 bits
  s->s_nowplaytime = 2147483647;
  TSongList batch;
  batch.push_back(std::move(s));
  EXPECT_EQ(InsertSongs(batch), I{1});
  EXPECT_EQ(batch[0]->s_id, 999);  // the batch is left as it was

  const TSongList got = ListSongs(0);
  ASSERT_EQ(got.size(), 1u);
  const TTSL& r = *got[0];
  EXPECT_EQ(r.s_id, 1);
  EXPECT_EQ(r.s_title, QStringLiteral("Title"));
  EXPECT_EQ(r.s_path, QStringLiteral("/music/a.flac"));
  EXPECT_EQ(r.s_artist, QStringLiteral("Album"));
  EXPECT_EQ(r.s_singer, QStringLiteral("Singer"));
  EXPECT_EQ(r.s_url, QStringLiteral("http://127.0.0.1/a.mp3"));
  EXPECT_EQ(r.s_ltime, -7);
  EXPECT_EQ(r.s_addtime, 9912312359);
  EXPECT_EQ(r.s_nowplaytime, 2147483647);
  // typeof confirms the column holds an integer, not text.
  EXPECT_EQ(Scalar(QStringLiteral("select typeof(s_addtime) from quavel_lst")), "integer");
}

TEST_F(StoreTest, ListOrderFollowsTheSortCode) {
  Init();
  TSongList batch;
  batch.push_back(Song(QStringLiteral("new year"), QStringLiteral("a"), QStringLiteral("Zed"), 2601010000));
  batch.push_back(Song(QStringLiteral("old year"), QStringLiteral("b"), QStringLiteral("abc"), 2512312359));
  batch.push_back(Song(QStringLiteral("nobody"), QStringLiteral("c"), QString(), 2512312358));
  batch.push_back(Song(QStringLiteral("next century"), QStringLiteral("d"), QStringLiteral("Abc"), 10001010000));
  InsertSongs(batch);

  // Code 10 orders by s_addtime ascending as numbers: 2512312358, 2512312359, 2601010000,
  // 10001010000. Sorted as text, 10001010000 would come first.
  EXPECT_EQ(Titles(ListSongs(10)), (V{QStringLiteral("nobody"), QStringLiteral("old year"),
                                      QStringLiteral("new year"), QStringLiteral("next century")}));
  // Byte order on UTF-8, descending: lower case before upper case, the empty singer last.
  EXPECT_EQ(Titles(ListSongs(11)), (V{QStringLiteral("old year"), QStringLiteral("new year"),
                                      QStringLiteral("next century"), QStringLiteral("nobody")}));
  // Any other code: no order clause, which here is the order of the row ids.
  for (int32_t code : {0, 1, 12, -10, 1003})
    EXPECT_EQ(Ids(ListSongs(code)), (I{1, 2, 3, 4})) << code;
}

TEST_F(StoreTest, SearchMatchesTitleAlbumOrSingerLikeSqlite) {
  Init();
  TSongList batch;
  batch.push_back(Song(QStringLiteral("ABC song"), QStringLiteral("x"), QStringLiteral("y")));       // 1
  batch.push_back(Song(QStringLiteral("t"), QStringLiteral("50% off"), QStringLiteral("y")));        // 2
  batch.push_back(Song(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("it's me")));        // 3
  batch.push_back(Song(QStringLiteral("a_b"), QStringLiteral("x"), QStringLiteral("z")));            // 4
  batch.push_back(Song(QStringLiteral("axb"), QStringLiteral("x"), QStringLiteral("z")));            // 5
  batch.push_back(Song(QStringLiteral("월광"), QStringLiteral("Ä"), QStringLiteral("夜曲")));         // 6
  batch.push_back(Song(QStringLiteral("500 miles"), QStringLiteral("x"), QStringLiteral("y")));      // 7
  InsertSongs(batch);
  struct Case {
    QString keyword;
    I ids;
  };
  // The keyword is used as a LIKE pattern on title, album and singer, so % and _ keep their
  // wildcard meaning. For example, "50%" matches album "50% off" and also title "500 miles",
  // because % covers "0 miles".
  const Case cases[] = {
      {QStringLiteral("abc"), {1}},          // ASCII letters without case
      {QStringLiteral("50%"), {2, 7}},       // % matches any run
      {QStringLiteral("a_b"), {4, 5}},       // _ matches any one character
      {QStringLiteral("it's"), {3}},         // a quote neither breaks nor changes the query
      {QStringLiteral("'"), {3}},
      {QStringLiteral("夜"), {6}},
      {QStringLiteral("ä"), {}},             // other letters only match themselves
      {QStringLiteral("Ä"), {6}},
      {QStringLiteral("nothing like it"), {}},
      {QString(), {1, 2, 3, 4, 5, 6, 7}},
  };
  // Results come back in id order.
  for (const Case& c : cases) EXPECT_EQ(Ids(SearchSongs(c.keyword)), c.ids) << c.keyword;
}

TEST_F(StoreTest, BatchSkipsDuplicatesAndReportsEachEntrysId) {
  Init();
  EXPECT_EQ(InsertSongs(Batch({QStringLiteral("a"), QStringLiteral("b")})), (I{1, 2}));
  // b is stored already, c comes twice, and d differs from a only in case.
  TSongList batch = Batch({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("A"), QStringLiteral("e")});
  batch[3]->s_path = QStringLiteral("/elsewhere/a.mp3");
  // c is new and gets 3. b is already stored and gives 2. The second c matches the c inserted
  // earlier in this same batch and gives 3. A differs from a in case and gets 4, and e gets 5. The
  // changed path of A has no effect on the check.
  EXPECT_EQ(InsertSongs(batch), (I{3, 2, 3, 4, 5}));
  EXPECT_EQ(Titles(ListSongs(0)), (V{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("A"), QStringLiteral("e")}));
  EXPECT_EQ(GetMaxSongId(), 5);

  // Path, address, length and time play no part in the duplicate test.
  auto same = Song(QStringLiteral("a"), QStringLiteral("Album"), QStringLiteral("Singer"), 1);
  same->s_url = QStringLiteral("http://127.0.0.1/other");
  same->s_ltime = 1;
  TSongList again;
  again.push_back(std::move(same));
  again.push_back(Song(QStringLiteral("a"), QStringLiteral("Other album"), QStringLiteral("Singer")));
  // The first entry matches song 1 on title, album and singer even though its time, address and
  // length differ. The second entry differs in album, so it gets the next id, 6.
  EXPECT_EQ(InsertSongs(again), (I{1, 6}));
}

TEST_F(StoreTest, ThreeEntriesWhoseSecondIsStoredTakeTheNextTwoIds) {
  Init();
  InsertSongs(Batch({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
  DeleteSong(1);  // a gap below the highest id is not reused
  // After song 1 is deleted the highest id is still 3, so p gets 4, the stored y gives 2, and q
  // gets 5.
  EXPECT_EQ(InsertSongs(Batch({QStringLiteral("p"), QStringLiteral("y"), QStringLiteral("q")})),
            (I{4, 2, 5}));
}

TEST_F(StoreTest, DeletingTheHighestIdGivesItAgain) {
  Init();
  InsertSongs(Batch({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  DeleteSong(3);
  // Removing the top row lowers the highest id to 2, so the next insert is given 3 again.
  EXPECT_EQ(GetMaxSongId(), 2);
  EXPECT_EQ(InsertSongs(Batch({QStringLiteral("d")})), I{3});
  // Ids that do not exist, including negative ones, are deleted without error.
  DeleteSong(42);  // no such row: nothing changes
  DeleteSong(-1);
  DeleteSong(2);
  EXPECT_EQ(Ids(ListSongs(0)), (I{1, 3}));
  EXPECT_EQ(Titles(ListSongs(0)), (V{QStringLiteral("a"), QStringLiteral("d")}));
}

TEST_F(StoreTest, ClearEmptiesTheTableAndNumberingRestartsAtOne) {
  Init();
  InsertSongs(Batch({QStringLiteral("a"), QStringLiteral("b")}));
  // The settings row is saved first so the check below shows that ClearSongList leaves
  // quavel_config alone.
  SaveConfig(LoadConfig());
  ClearSongList();
  EXPECT_TRUE(ListSongs(10).empty());
  EXPECT_EQ(GetMaxSongId(), 0);
  // An empty table has highest id 0, so numbering starts again at 1.
  EXPECT_EQ(InsertSongs(Batch({QStringLiteral("b")})), I{1});
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from quavel_config")), "1");
}

// Rows other tools wrote: NULLs and texts where numbers belong read as 0, NULL texts as
// empty, and every row is listed.
TEST_F(StoreTest, NullsAndTextsInNumberColumnsReadAsZero) {
  struct Case {
    const char* values;  // s_title, s_ltime, s_addtime, s_npt
    QString title;
    int32_t ltime;
    int64_t addtime;
    int32_t npt;
  };
  // s_ltime 2147483648 is outside int32 and reads 0, while -2147483648 fits and is kept, as is the
  // int64 maximum in s_addtime. Reals, blobs and texts read 0, even digit-like ones such as
  // '0x1F'.
  const Case cases[] = {
      {"'t', 215, 2603091405, 3", QStringLiteral("t"), 215, 2603091405, 3},
      {"'t', null, 2603091405, 0", QStringLiteral("t"), 0, 2603091405, 0},
      {"'t', 215, null, null", QStringLiteral("t"), 215, 0, 0},
      {"null, 215, 2603091405, 0", QString(), 215, 2603091405, 0},
      {"'t', '3:35', 'yesterday', 'abc'", QStringLiteral("t"), 0, 0, 0},
      {"'t', 2147483648, 2603091405, 0", QStringLiteral("t"), 0, 2603091405, 0},
      {"'t', -2147483648, 9223372036854775807, 0", QStringLiteral("t"), -2147483648, 9223372036854775807, 0},
      {"'t', 1.5, 2603091405, '0x1F'", QStringLiteral("t"), 0, 2603091405, 0},
      {"'t', x'00ff', 2603091405, 0", QStringLiteral("t"), 0, 2603091405, 0},
  };
  Init();
  for (const Case& c : cases) {
    Exec(QStringLiteral("delete from quavel_lst"));
    Exec(QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,"
                        "s_addtime,s_npt) values('good','p','al','si','u',1,2,3)"));
    // The row is built from the case's title, then path NULL, album 'al', singer NULL and url 'u',
    // then the case's three numbers. The first case gives values('t',null,'al',null,'u', 215,
    // 2603091405, 3).
    Exec(QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,"
                        "s_ltime,s_addtime,s_npt) values(") +
         QString::fromLatin1(c.values).section(',', 0, 0) +
         QStringLiteral(",null,'al',null,'u',") + QString::fromLatin1(c.values).section(',', 1) +
         QStringLiteral(")"));
    // Both rows have album 'al', so listing and searching must each return the two rows and read
    // the second one alike.
    for (const TSongList& songs : {ListSongs(0), SearchSongs(QStringLiteral("al"))}) {
      ASSERT_EQ(songs.size(), 2u) << c.values;
      EXPECT_EQ(songs[0]->s_title, QStringLiteral("good"));
      const TTSL& s = *songs[1];
      EXPECT_EQ(s.s_id, 2) << c.values;
      EXPECT_EQ(s.s_title, c.title) << c.values;
      EXPECT_EQ(s.s_path, QString()) << c.values;
      EXPECT_EQ(s.s_singer, QString()) << c.values;
      EXPECT_EQ(s.s_ltime, c.ltime) << c.values;
      EXPECT_EQ(s.s_addtime, c.addtime) << c.values;
      EXPECT_EQ(s.s_nowplaytime, c.npt) << c.values;
    }
  }
}

// Ids written by another tool can pass 32 bits: they are kept as they are, new songs are
// numbered after them, and they are found and deleted by their own id.
TEST_F(StoreTest, IdsBeyond32BitsAreKept) {
  // big is 2^40 = 1099511627776, far past 32 bits.
  constexpr TSongId big = TSongId(1) << 40;
  Init();
  InsertSongs(Batch({QStringLiteral("low")}));
  // The seed row has an explicit id and the same album and singer that Batch uses, so a batch
  // title "seed" counts as already stored.
  Exec(QStringLiteral("insert into quavel_lst(s_id,s_title,s_path,s_artist,s_singer,s_url,"
                      "s_ltime,s_addtime,s_npt) values(%1,'seed','','Album','Singer','',0,0,0)")
           .arg(big));
  EXPECT_EQ(GetMaxSongId(), big);
  // New entries are numbered from big + 1, seed gives big, and low gives its own id, 1.
  EXPECT_EQ(InsertSongs(Batch({QStringLiteral("b"), QStringLiteral("seed"), QStringLiteral("c"),
                               QStringLiteral("low")})),
            (I{big + 1, big, big + 2, 1}));
  EXPECT_EQ(Ids(ListSongs(0)), (I{1, big, big + 1, big + 2}));
  DeleteSong(big);
  EXPECT_EQ(Titles(ListSongs(0)), (std::vector<QString>{"low", "b", "c"}));
  DeleteSong(big + 2);
  // Removing big + 2 leaves big + 1 as the highest id, so d is given big + 2 again.
  EXPECT_EQ(GetMaxSongId(), big + 1);
  EXPECT_EQ(InsertSongs(Batch({QStringLiteral("d")})), I{big + 2});
}

TEST_F(StoreTest, MissingTableIsRaised) {
  Init();
  Exec(QStringLiteral("drop table quavel_lst"));
  // Each call that reads or writes the missing table throws instead of returning empty.
  EXPECT_THROW(ListSongs(10), platform::ESQLiteException);
  EXPECT_THROW(GetMaxSongId(), platform::ESQLiteException);
  EXPECT_THROW(InsertSongs(Batch({QStringLiteral("a")})), platform::ESQLiteException);
}

// Row by row: the same rows as the list, in its order, their texts as UTF-8 bytes.
TEST_F(StoreTest, RowsAreHandedOneByOneInTheListsOrder) {
  Init();
  TSongList batch;
  batch.push_back(Song(QStringLiteral("夜曲"), QStringLiteral("专辑"), QStringLiteral("周"), 3));
  batch.push_back(Song(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("y"), 1));
  batch.push_back(Song(QStringLiteral("🎵 c"), QStringLiteral(""), QStringLiteral("z"), 2));
  InsertSongs(batch);
  // Each sort code is checked: 0 (row-id order), add time ascending and singer descending.
  for (int32_t sort : {0, soAddTimeAsc, soSingerDesc}) {
    const TSongList listed = ListSongs(sort);
    size_t i = 0;
    ListSongRows(sort, [&](const TSongRow& r) {
      ASSERT_LT(i, listed.size());
      const TTSL& s = *listed[i++];
      EXPECT_EQ(r.s_id, s.s_id);
      // The row's texts are std::string values that hold the UTF-8 bytes QString::toStdString
      // produces.
      EXPECT_EQ(r.s_title, s.s_title.toStdString());
      EXPECT_EQ(r.s_path, s.s_path.toStdString());
      EXPECT_EQ(r.s_artist, s.s_artist.toStdString());
      EXPECT_EQ(r.s_singer, s.s_singer.toStdString());
      EXPECT_EQ(r.s_url, s.s_url.toStdString());
      EXPECT_EQ(r.s_ltime, s.s_ltime);
      EXPECT_EQ(r.s_addtime, s.s_addtime);
    });
    // The callback must have run once for every listed row.
    EXPECT_EQ(i, listed.size()) << sort;
  }
  // The add times 1, 2 and 3 give this order.
  EXPECT_EQ(Titles(ListSongs(soAddTimeAsc)),
            (std::vector<QString>{QStringLiteral("b"), QStringLiteral("🎵 c"), QStringLiteral("夜曲")}));
}
