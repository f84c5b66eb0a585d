#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/system/Paths.h"
#include "store_fixture.h"

namespace {

const char kConfigTable[] =
    "CREATE TABLE quavel_config(con_volv integer default 100,con_dls char default 0,con_ar "
    "char default 0,con_eq integer default 0,skin_name varchar(50) default 1,skin_path "
    "varchar(50),con_psi integer default 0,con_sort integer,con_circle type integer )";
const char kSongTable[] =
    "CREATE TABLE quavel_lst(s_id integer primary key,s_title varchar(500),s_path "
    "varchar(2000) default 0,s_artist varchar(500),s_singer varchar(500),s_url "
    "varchar(2000) default 0,s_ltime integer default 0,s_addtime integer,s_npt integer "
    "default 0)";
const char kDefaultRow[] =
    "insert into quavel_config(con_volv,con_sort,con_circle) values(100,10,1003)";
const char kDupIndex[] = "quavel_lst_dup";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
std::string Query(const QString& sql) {
  platform::TSQLiteDatabase db(DatabasePath());
  auto t = db.GetTable(sql);
  return t->Count() ? t->FieldAsString(0) : std::string("<no row>");
}
const QString kTableNames =
    QStringLiteral("select group_concat(name) from sqlite_master where type = 'table'");

// Both tables, the index and the one default row, and no song.
void ExpectCompleteStore() {
  EXPECT_EQ(Query(QStringLiteral("select group_concat(type || ' ' || name, ', ') from "
                                 "(select type, name from sqlite_master order by rowid)")),
            std::string("table quavel_config, table quavel_lst, index ") + kDupIndex);
  EXPECT_EQ(Query(QStringLiteral("select count(*) || ' ' || con_volv || ' ' || con_sort || ' ' "
                                 "|| con_circle from quavel_config")),
            "1 100 10 1003");
  EXPECT_EQ(Query(QStringLiteral("select count(*) from quavel_lst")), "0");
}

}  // namespace

TEST_F(StoreTest, PathsFollowTheApplicationDataFolder) {
  EXPECT_EQ(StoreDir(), dataDir_ + "/Zolta");
  EXPECT_EQ(DatabasePath(), dataDir_ + "/Zolta/Zoltav5.db3");
  setenv("XDG_DATA_HOME", (root_ + "/other").c_str(), 1);  // built anew on every call
  EXPECT_EQ(DatabasePath(), root_ + "/other/Zolta/Zoltav5.db3");
}

TEST_F(StoreTest, FirstStartCreatesFolderFileTablesAndDefaultRow) {
  ASSERT_FALSE(platform::DirectoryExists(dataDir_));
  ASSERT_TRUE(InitDatabase());
  EXPECT_TRUE(platform::FileExists(DatabasePath()));

  platform::TSQLiteDatabase db(DatabasePath());
  auto schema = db.GetTable(QStringLiteral("select name, sql from sqlite_master order by rowid"));
  ASSERT_EQ(schema->Count(), 3);
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("name")), "quavel_config");
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("sql")), kConfigTable);
  schema->Next();
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("name")), "quavel_lst");
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("sql")), kSongTable);
  schema->Next();
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("name")), kDupIndex);

  // The one default row, with the defaults as SQLite stores them.
  auto row = db.GetTable(QStringLiteral(
      "select count(*) over () as n, con_volv, typeof(con_dls) as tdls, con_dls, con_ar, con_eq,"
      " typeof(skin_name) as tskin, skin_name, skin_path is null as nopath, con_psi, con_sort,"
      " con_circle from quavel_config"));
  ASSERT_EQ(row->Count(), 1);
  const std::pair<const char*, const char*> expected[] = {
      {"n", "1"},         {"con_volv", "100"}, {"tdls", "text"},    {"con_dls", "0"},
      {"con_ar", "0"},    {"con_eq", "0"},     {"tskin", "text"},   {"skin_name", "1"},
      {"nopath", "1"},    {"con_psi", "0"},    {"con_sort", "10"},  {"con_circle", "1003"}};
  for (const auto& [column, value] : expected)
    EXPECT_EQ(row->FieldAsString(QString::fromLatin1(column)), value) << column;
  EXPECT_EQ(db.GetTable(QStringLiteral("select count(*) from quavel_lst"))->FieldAsString(0), "0");
  // Nothing of the building is left beside the file.
  EXPECT_EQ(FolderEntries(StoreDir()), std::vector<std::string>{"Zoltav5.db3"});
}

TEST_F(StoreTest, FolderWithoutFileGetsAFreshStore) {
  ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
  ASSERT_TRUE(InitDatabase());
  ExpectCompleteStore();
}

// What a start killed while the tables were being made leaves behind: no row in any table
// (the settings row among them) and no table of anyone else's. Such a file is built anew.
TEST_F(StoreTest, FileLeftWithoutItsTablesIsBuiltAnew) {
  struct Case {
    const char* name;
    std::vector<QString> statements;  // run on an empty file
  };
  const Case cases[] = {
      {"empty file", {}},
      {"database without tables", {QStringLiteral("pragma user_version = 7")}},
      {"settings table only", {QString::fromLatin1(kConfigTable)}},
      {"song table only", {QString::fromLatin1(kSongTable)}},
      {"both tables without the settings row",
       {QString::fromLatin1(kConfigTable), QString::fromLatin1(kSongTable)}},
  };
  ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(DatabasePath(), "");
    for (const QString& sql : c.statements) Exec(sql);
    ASSERT_TRUE(InitDatabase());
    ExpectCompleteStore();
    EXPECT_EQ(Query(QStringLiteral("pragma user_version")), "0");
    EXPECT_EQ(LoadConfig()->circle, 1003);
    EXPECT_EQ(InsertSongs(Batch({QStringLiteral("first")})), std::vector<TSongId>{1});
    EXPECT_EQ(FolderEntries(StoreDir()), std::vector<std::string>{"Zoltav5.db3"});
    platform::DeleteFile(DatabasePath());
  }
}

// A file holding anything that may be someone's data is never replaced.
TEST_F(StoreTest, ExistingFileWithContentIsKept) {
  ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
  const std::string garbage = "just some bytes\n";
  WriteFile(DatabasePath(), garbage);
  EXPECT_TRUE(InitDatabase());
  EXPECT_EQ(ReadFile(DatabasePath()), garbage);
  EXPECT_FALSE(platform::FileExists(DatabasePath() + "-journal"));
  platform::DeleteFile(DatabasePath());

  struct Case {
    const char* name;
    std::vector<QString> statements;  // run on an empty file
    QString probe;                    // a query whose answer must not change
  };
  const Case cases[] = {
      {"both tables, holding a song but no settings row",
       {QString::fromLatin1(kConfigTable), QString::fromLatin1(kSongTable),
        QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,"
                       "s_addtime,s_npt) values('kept','/m/k.mp3','al','si','',1,2603091405,0)")},
       QStringLiteral("select count(*) || ' ' || group_concat(s_title) from quavel_lst")},
      {"song table only, holding a song",
       {QString::fromLatin1(kSongTable),
        QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,"
                       "s_addtime,s_npt) values('kept','/m/k.mp3','al','si','',1,2603091405,0)")},
       QStringLiteral("select group_concat(s_id || s_title) from quavel_lst")},
      {"settings table only, holding a row",
       {QString::fromLatin1(kConfigTable),
        QStringLiteral("insert into quavel_config(con_volv) values(42)")},
       QStringLiteral("select group_concat(con_volv) from quavel_config")},
      {"another program's empty table", {QStringLiteral("create table other(x)")},
       QStringLiteral("select count(*) from other")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(DatabasePath(), "");
    for (const QString& sql : c.statements) Exec(sql);
    const std::string tables = Query(kTableNames);
    const std::string before = Query(c.probe);
    EXPECT_TRUE(InitDatabase());
    EXPECT_EQ(Query(kTableNames), tables);
    EXPECT_EQ(Query(c.probe), before);
    platform::DeleteFile(DatabasePath());
  }
}

// A store made before the duplicate test had its index gets it at the next start, rows
// unchanged, and the duplicate test's query is served by it.
TEST_F(StoreTest, ExistingStoreGetsTheDuplicateIndex) {
  ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
  Exec(QString::fromLatin1(kConfigTable));
  Exec(QString::fromLatin1(kSongTable));
  Exec(QStringLiteral("insert into quavel_config(con_volv,con_sort,con_circle) values(7,11,1001)"));
  Exec(QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,"
                      "s_addtime,s_npt) values('a','/a.mp3','al','si','',1,2603091405,0)"));
  ASSERT_TRUE(InitDatabase());
  EXPECT_EQ(Query(QStringLiteral("select group_concat(name) from sqlite_master "
                                 "where type = 'index'")),
            kDupIndex);
  EXPECT_EQ(Query(QStringLiteral("select con_volv || ',' || con_circle from quavel_config")),
            "7,1001");
  EXPECT_EQ(Titles(ListSongs(0)), std::vector<QString>{QStringLiteral("a")});
  {
    platform::TSQLiteDatabase db(DatabasePath());
    auto plan = db.GetTable(QStringLiteral(
        "explain query plan select * from quavel_lst where s_title = 'a' and s_artist = 'al' "
        "and s_singer = 'si'"));
    ASSERT_GT(plan->Count(), 0);
    const std::string detail = plan->FieldAsString(QStringLiteral("detail"));
    EXPECT_NE(detail.find(kDupIndex), std::string::npos) << detail;
  }
  ASSERT_TRUE(InitDatabase());  // made once
  EXPECT_EQ(Query(QStringLiteral("select count(*) from sqlite_master where type = 'index'")),
            "1");
}

// A log left under the database's name by a file that is gone is not played into the new
// store that takes that name.
TEST_F(StoreTest, LeftoverLogOfAGoneFileStaysOutOfANewStore) {
  ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
  const std::string gone = root_ + "/gone.db3";
  {
    platform::TSQLiteDatabase db(gone);
    db.GetTable(QStringLiteral("pragma journal_mode = wal"));
    db.GetTable(QStringLiteral("pragma wal_autocheckpoint = 0"));
    db.ExecSQL(QStringLiteral("create table gone(x)"));
    db.ExecSQL(QStringLiteral("insert into gone values(1)"));
    std::filesystem::copy_file(gone + "-wal", DatabasePath() + "-wal");
  }
  ASSERT_GT(std::filesystem::file_size(DatabasePath() + "-wal"), 0u);
  ASSERT_TRUE(InitDatabase());
  ExpectCompleteStore();
  EXPECT_EQ(Query(QStringLiteral("pragma integrity_check")), "ok");
}

TEST_F(StoreTest, SecondStartKeepsTheStoredData) {
  Init();
  InsertSongs(Batch({QStringLiteral("kept")}));
  Exec(QStringLiteral("update quavel_config set con_volv = 55"));
  ASSERT_TRUE(InitDatabase());
  EXPECT_EQ(Titles(ListSongs(soAddTimeAsc)), std::vector<QString>{QStringLiteral("kept")});
  EXPECT_EQ(LoadConfig()->con_volv, 55);
}

TEST_F(StoreTest, OlderFileIsDeletedOnEveryStart) {
  const std::string older = StoreDir() + "/quavel.db3";
  ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
  WriteFile(older, "old store");
  ASSERT_TRUE(InitDatabase());  // first start
  EXPECT_FALSE(platform::FileExists(older));
  WriteFile(older, "old store again");
  ASSERT_TRUE(InitDatabase());  // the file exists already
  EXPECT_FALSE(platform::FileExists(older));
}

TEST_F(StoreTest, FolderThatCannotBeCreatedGivesFalseAndOpensNothing) {
  // The application-data folder is a plain file, so nothing can be made under it.
  WriteFile(dataDir_, "in the way");
  EXPECT_FALSE(InitDatabase());
  EXPECT_FALSE(platform::DirectoryExists(StoreDir()));
  EXPECT_FALSE(platform::FileExists(DatabasePath()));
}

TEST_F(StoreTest, FileThatCannotBeOpenedIsRaised) {
  // A folder in place of the database file: found as no file, then the file cannot be put
  // in its place. Nothing of the attempt is left behind.
  ASSERT_TRUE(platform::ForceDirectories(DatabasePath()));
  EXPECT_THROW(InitDatabase(), platform::ESQLiteException);
  EXPECT_EQ(FolderEntries(StoreDir()), std::vector<std::string>{"Zoltav5.db3"});
  EXPECT_TRUE(platform::DirectoryExists(DatabasePath()));
}

// A database file that is a symbolic link stays one: a store is built, or built anew, where
// it points, and one there is used as it is.
TEST_F(StoreTest, LinkedDatabaseFileIsFollowed) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::string link;                 // the link's text
    std::string target;               // where it points, from the store folder
    std::vector<QString> statements;  // run on an empty file there; none: no file there
  };
  const std::string elsewhere = root_ + "/elsewhere";
  const Case cases[] = {
      {"to no file beside it", "linked.db3", "linked.db3", {}},
      {"to no file in another folder", elsewhere + "/z.db3", elsewhere + "/z.db3", {}},
      {"to a file left without its tables", "linked.db3", "linked.db3",
       {QStringLiteral("pragma user_version = 7")}},
      {"to a whole store with a song", elsewhere + "/z.db3", elsewhere + "/z.db3",
       {QString::fromLatin1(kConfigTable), QString::fromLatin1(kSongTable),
        QString::fromLatin1(kDefaultRow),
        QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,"
                       "s_addtime,s_npt) values('kept','/m/k.mp3','al','si','',1,2603091405,0)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(StoreDir());
    fs::remove_all(elsewhere);
    ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
    ASSERT_TRUE(platform::ForceDirectories(elsewhere));
    const std::string target = c.target[0] == '/' ? c.target : StoreDir() + "/" + c.target;
    if (!c.statements.empty()) {
      WriteFile(target, "");
      platform::TSQLiteDatabase db(target);
      for (const QString& sql : c.statements) db.ExecSQL(sql);
    }
    fs::create_symlink(c.link, DatabasePath());
    bool ready = false;
    EXPECT_NO_THROW(ready = InitDatabase());
    EXPECT_TRUE(ready);
    if (!ready) continue;
    EXPECT_TRUE(fs::is_symlink(DatabasePath()));
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(DatabasePath(), error).string(), c.link);
    EXPECT_EQ(Query(QStringLiteral("select count(*) || ' ' || con_circle from quavel_config")),
              "1 1003");
    EXPECT_EQ(Titles(ListSongs(0)), c.statements.size() > 2
                                        ? std::vector<QString>{QStringLiteral("kept")}
                                        : std::vector<QString>{});
    // Nothing but the link and its file is left in either folder.
    std::vector<std::string> left = FolderEntries(StoreDir());
    for (const std::string& e : FolderEntries(elsewhere)) left.push_back("elsewhere/" + e);
    std::sort(left.begin(), left.end());
    std::vector<std::string> want{"Zoltav5.db3",
                                  c.target[0] == '/' ? "elsewhere/z.db3" : c.target};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
  }
}

// A start killed while it built the store leaves its file, under a name of its own, in the
// folder. The next start deletes such files of processes that are gone, and nothing else.
TEST_F(StoreTest, FilesOfBuildsKilledHalfWayAreDeletedAtTheNextStart) {
  Init();
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string name = DatabasePath().substr(StoreDir().size() + 1);
  const std::string dead = name + ".new-" + std::to_string(gone) + "-0";
  const std::string running = name + ".new-" + std::to_string(getpid()) + "-3";
  for (const std::string& f : {dead, dead + "-journal", running, name + ".new-notes"})
    WriteFile(StoreDir() + "/" + f, "bytes");
  ASSERT_TRUE(InitDatabase());
  std::vector<std::string> want{name, running, name + ".new-notes"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(FolderEntries(StoreDir()), want);
  EXPECT_EQ(Titles(ListSongs(0)), std::vector<QString>{});
}
