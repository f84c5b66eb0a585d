// Stores written by other tools and start steps that fail: every readable row is listed
// under its own id, however large, and a failed step leaves the steps that do not need it.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include <QFile>

using ForeignStore = PlayListFixture;

namespace {
constexpr TSongId kBig = TSongId(1) << 40;
}

TEST_F(ForeignStore, RowsWithNullsTextsAndHugeIdsAreListedPlayedAddedAndDeleted) {
  const QString a = Tone("a.wav", 30, 300), b = Tone("b.wav", 30, 500);
  const QString insert = QStringLiteral(
      "insert into quavel_lst(s_id,s_title,s_path,s_artist,s_singer,s_url,s_ltime,s_addtime,"
      "s_npt) values");
  Sql((insert + QStringLiteral("(1,'Plain','%1','al','si','',30,2201010000,0),"
                               "(2,'NoLength','/m/x.mp3','al',null,'',null,2201010001,0),"
                               "(3,'TextLength','/m/y.mp3','al','si','','3:35','soon','x'),"
                               "(4,null,'/m/z.mp3',null,null,null,0,2201010003,0),"
                               "(%2,'Huge','%3','al','si','',30,2201010004,0)")
                                .arg(a)
                                .arg(kBig)
                                .arg(b))
          .toUtf8()
          .constData());
  TTSC* c = LoadConfig();
  c->circle = 1001;
  c->now_psi = 4;
  c->sort = 0;  // the order of the ids
  SaveConfig(c);

  TunitMain& w = Open();
  ASSERT_NE(PlayerEngine, nullptr);
  CountEvents(w);
  ASSERT_EQ(Rows(), 5);
  const TSongId ids[] = {1, 2, 3, 4, kBig};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TagOf(i), ids[i]) << i;
  EXPECT_EQ(TitleOf(3), "未知歌曲");
  EXPECT_FALSE(parts::imgTip(w)->Visible());

  // The row with the huge id plays.
  EXPECT_EQ(CurConfig->now_psi, 4);
  Choose(4);
  ASSERT_TRUE(WaitPlaying(0));
  EXPECT_EQ(PlayerEngine->CurSong(), b);

  // A song added after it is numbered and stored after it; deleting either leaves the rest.
  const QString added = TaggedTone("c.wav", 30, "Added", "Singer");
  AddFiles({added});
  ASSERT_EQ(Rows(), 6);
  ASSERT_TRUE(WaitBatches());
  EXPECT_EQ(TagOf(5), kBig + 1);
  ExpectTagsStored();
  DeleteRow(4);
  ASSERT_TRUE(WaitBatches());
  ASSERT_EQ(Rows(), 5);
  EXPECT_EQ(Stored().count(b), 0u);
  EXPECT_EQ(Stored().at(added), kBig + 1);
  EXPECT_EQ(GetMaxSongId(), kBig + 1);
  ExpectTagsStored();
}

// A step of the start that fails: the file types, the settings, the list and the audio
// engine do not wait for one another.
TEST_F(ForeignStore, AFailedStartStepLeavesTheStepsThatDoNotNeedIt) {
  enum Broken { kRegistry, kSongTable, kSettings };
  for (Broken broken : {kRegistry, kSongTable, kSettings}) {
    SCOPED_TRACE(int(broken));
    ASSERT_TRUE(InitDatabase());
    ClearSongList();
    InsertSongs([&] {
      TSongList one;
      auto s = std::make_unique<TTSL>();
      s->s_title = "Kept";
      s->s_path = Tone("kept.wav", 30);
      one.push_back(std::move(s));
      return one;
    }());
    TTSC* c = LoadConfig();
    c->con_volv = 40;
    c->skin_name = "7";
    SaveConfig(c);
    const QString registry = Path("config") + "/Zolta/registry/HKEY_CLASSES_ROOT.json";
    if (broken == kRegistry) {
      QDir().mkpath(QFileInfo(registry).path());
      QFile f(registry);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("{\"torn");
    }
    if (broken == kSongTable) Sql("drop table quavel_lst");
    if (broken == kSettings) Sql("update quavel_config set con_sort = 'abc'");

    const QString file = TaggedTone("handed.wav", 30, "Handed", "Singer");
    TunitMain& w = Open({"Zolta", file});
    ASSERT_NE(PlayerEngine, nullptr);
    EXPECT_FALSE(w.OpenDialogFilter().isEmpty());
    if (broken != kSongTable) {  // without the table no song can be stored
      EXPECT_EQ(PlayerEngine->CurSong(), file);
      EXPECT_EQ(TitleOf(Rows() - 1), "Handed");
    }
    if (broken != kSettings) {
      EXPECT_FLOAT_EQ(PlayerEngine->Volume(), 0.4f);
      EXPECT_EQ(CurConfig->skin_name, "7");
    }
    if (broken != kSongTable) {
      ASSERT_EQ(Rows(), 2);
      EXPECT_FALSE(parts::imgTip(w)->Visible());
      EXPECT_EQ(TitleOf(0), "Kept");
    }
    if (broken != kRegistry) {  // the file types were written
      EXPECT_TRUE(QFile::exists(registry));
    }
    ASSERT_TRUE(WaitBatches());
    window.reset();
    QFile::remove(registry);
    if (broken == kSongTable) {
      ASSERT_TRUE(QFile::remove(QString::fromStdString(DatabasePath())));
    }
    if (broken == kSettings) Sql("update quavel_config set con_sort = 10");
  }
}
