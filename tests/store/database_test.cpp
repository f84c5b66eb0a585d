#include <sys/stat.h>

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

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
  ASSERT_EQ(schema->Count(), 2);
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("name")), "quavel_config");
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("sql")), kConfigTable);
  schema->Next();
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("name")), "quavel_lst");
  EXPECT_EQ(schema->FieldAsString(QStringLiteral("sql")), kSongTable);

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
}

TEST_F(StoreTest, FolderWithoutFileGetsAFreshStore) {
  ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
  ASSERT_TRUE(InitDatabase());
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sqlite_master")), "2");
  EXPECT_EQ(Scalar(QStringLiteral("select con_circle from quavel_config")), "1003");
}

TEST_F(StoreTest, ExistingFileIsAcceptedUntouched) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"empty file", ""}, {"not a database", "just some bytes\n"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
    WriteFile(DatabasePath(), c.bytes);
    EXPECT_TRUE(InitDatabase()) << c.name;
    EXPECT_EQ(ReadFile(DatabasePath()), c.bytes) << c.name;
    EXPECT_FALSE(platform::FileExists(DatabasePath() + "-journal")) << c.name;
  }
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
  // A folder in place of the database file: found as no file, then the open fails.
  ASSERT_TRUE(platform::ForceDirectories(DatabasePath()));
  EXPECT_THROW(InitDatabase(), platform::ESQLiteException);
}
