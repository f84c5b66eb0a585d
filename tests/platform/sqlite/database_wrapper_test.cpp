/*
 * Runs the SQLite wrapper against real database files in a fresh temporary folder per test,
 * covering opening, the text and code of each failure, reading a whole result into a table versus
 * visiting it row by row, last insert ids, and waiting on file locks. The Scratch fixture makes
 * the folder in SetUp and deletes it in TearDown. Failure turns a thrown ESQLiteException into its
 * message and code, so each test compares plain strings. The lock tests open two connections on
 * one file, where the first holds an exclusive transaction that the second must wait on or fail
 * against.
 */
#include "platform/sqlite/SQLiteTable3.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

using platform::ESQLiteException;
using platform::TSQLiteDatabase;
using platform::TSQLiteTable;

namespace {

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six trailing X characters in place, so the template has to be a
    // writable array rather than a string literal.
    char tmpl[] = "/tmp/zolta-sqlite-XXXXXX";
    root_ = mkdtemp(tmpl);
    path_ = root_ + "/test.db3";
  }
  // Deletes the folder together with every database file in it; the single quotes keep the path
  // one shell word.
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  // The message of what fn throws, or "" when it throws nothing.
  template <class F>
  static std::string Failure(F fn, int* code = nullptr) {
    // Only ESQLiteException is caught, so any other exception still fails the test. A call that
    // throws nothing returns "" and leaves *code untouched.
    try {
      fn();
    } catch (const ESQLiteException& e) {
      if (code) *code = e.ErrorCode;
      return e.what();
    }
    return "";
  }
  // compare(0, n, prefix) is false for a string shorter than the prefix and never reads past its
  // end.
  static bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
  }

  std::string root_, path_;
};

}  // namespace

// The path goes to SQLite as it is, with no URI handling: "file:a%41.db3" must create a file of
// exactly that name and not the decoded "aA.db3" checked below; "file::memory:" becomes a file on
// disk; "?mode=ro" does not stop the create.
TEST_F(Scratch, OpenCreatesTheFileAtItsUtf8Path) {
  // Relative names are taken in the scratch folder; those starting with "file:" are no URIs.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Relative names are resolved in the scratch folder, so TearDown also removes the files they
  // create.
  ASSERT_EQ(chdir(root_.c_str()), 0);
  for (const std::string& path : {root_ + "/音乐 ünï 🎵.db3", std::string("file:a%41.db3"),
                                 std::string("file::memory:"), std::string("file:r.db3?mode=ro")}) {
    {
      // The inner braces end db before stat runs. A created table leaves a file larger than zero
      // bytes.
      TSQLiteDatabase db(path);
      db.ExecSQL(QStringLiteral("create table t(a)"));
    }
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_GT(st.st_size, 0) << path;
  }
  EXPECT_NE(access("aA.db3", F_OK), 0);
  ASSERT_EQ(chdir(cwd), 0);
}

// An open failure gives "Failed to open database", the quoted path, " : ", then SQLite's own
// message. The code is SQLITE_CANTOPEN because the parent folders do not exist.
TEST_F(Scratch, OpenFailureNamesThePathAndSqlitesMessage) {
  const std::string path = root_ + "/no/such/folder/x.db3";
  int code = 0;
  std::string msg = Failure([&] { TSQLiteDatabase db(path); }, &code);
  EXPECT_EQ(msg, "Failed to open database \"" + path + "\" : unable to open database file");
  EXPECT_EQ(code, SQLITE_CANTOPEN);
}

// Each message is an opening line that depends on the method and on where the SQL failed, then
// "Error [code]: " with sqlite3_errstr, the quoted SQL, and SQLite's message. For the duplicate
// insert that is "Error executing SQL statement\nError [19]: ", the errstr text, ".\n\"insert into
// t values(1)\": UNIQUE constraint failed: t.a".
TEST_F(Scratch, StatementFailuresCarryTextCodeStatementAndMessage) {
  TSQLiteDatabase db(path_);
  db.ExecSQL(QStringLiteral("create table t(a unique)"));
  db.ExecSQL(QStringLiteral("insert into t values(1)"));
  struct Case {
    bool query;
    const char* sql;
    const char* opening;
    int code;
    const char* message;
  };
  // abs of the lowest 64-bit integer prepares without error and overflows only while running,
  // which is why its opening is "Could not retrieve data" and not the prepare one.
  const Case cases[] = {
      {false, "selec 1", "Error executing SQL\n", SQLITE_ERROR, "near \"selec\": syntax error"},
      {false, "insert into t values(1)", "Error executing SQL statement\n", SQLITE_CONSTRAINT,
       "UNIQUE constraint failed: t.a"},
      {true, "select * from nosuch", "Could not prepare SQL statement\n", SQLITE_ERROR,
       "no such table: nosuch"},
      {true, "select abs(-9223372036854775807 - 1)", "Could not retrieve data\n", SQLITE_ERROR,
       "integer overflow"},
  };
  for (const Case& c : cases) {
    const QString sql = QString::fromUtf8(c.sql);
    int code = 0;
    // The (void) gives both branches of the conditional the type void, which ExecSQL's result must
    // already have.
    const std::string msg = Failure(
        [&] { c.query ? (void)db.GetTable(sql) : db.ExecSQL(sql); }, &code);
    EXPECT_TRUE(StartsWith(msg, c.opening)) << msg;
    EXPECT_EQ(code, c.code) << msg;
    const std::string rest = "Error [" + std::to_string(c.code) + "]: " +
                             sqlite3_errstr(c.code) + ".\n\"" + c.sql + "\": " + c.message;
    // The opening's length is known, so the remainder must match the expected text exactly.
    EXPECT_EQ(msg.substr(std::string(c.opening).size()), rest);
  }
}

// GetTable reads every row before returning: Count is 3 at once, and deleting the rows afterwards
// does not change what the table yields.
TEST_F(Scratch, GetTableHoldsEveryRowBeforeTheFirstIsUsed) {
  TSQLiteDatabase db(path_);
  db.ExecSQL(QStringLiteral("create table t(n integer)"));
  for (int i = 1; i <= 3; ++i) db.ExecSQL(QStringLiteral("insert into t values(%1)").arg(i));
  auto table = db.GetTable(QStringLiteral("select n from t order by n"));
  ASSERT_EQ(table->Count(), 3);
  // The result no longer depends on the file.
  db.ExecSQL(QStringLiteral("delete from t"));
  std::string seen;
  // Each pass reads the current row: 1, 2 and 3 join to "123". A Next at Eof leaves the table at
  // Eof.
  for (; !table->Eof(); table->Next()) seen += table->FieldAsString(QStringLiteral("n"));
  EXPECT_EQ(seen, "123");
  table->Next();  // past the end stays at the end
  EXPECT_TRUE(table->Eof());
}

// Columns are found by name regardless of case, and every value comes back as text. A null reads
// as "", and FieldIsNull is what tells it apart from an empty string.
TEST_F(Scratch, FieldsReadByNameWithoutCaseAsStoredText) {
  TSQLiteDatabase db(path_);
  auto t = db.GetTable(QStringLiteral(
      "select 42 as Num, 1.5 as Real, null as Empty, cast(x'00ff41c3' as text) as Raw, "
      "'中文' as Zh, -9223372036854775807 as Big"));
  ASSERT_EQ(t->Count(), 1);
  EXPECT_EQ(t->FieldAsString(QStringLiteral("num")), "42");
  EXPECT_EQ(t->FieldAsString(QStringLiteral("NUM")), "42");
  EXPECT_EQ(t->FieldAsString(QStringLiteral("real")), "1.5");
  EXPECT_EQ(t->FieldAsString(QStringLiteral("empty")), "");
  EXPECT_TRUE(t->FieldIsNull(t->FieldIndex(QStringLiteral("EMPTY"))));
  // The length-taking constructor is needed because a plain literal would stop at its first zero
  // byte. The blob's 4 bytes come back unchanged.
  EXPECT_EQ(t->FieldAsString(QStringLiteral("raw")), std::string("\x00\xff\x41\xc3", 4));
  EXPECT_EQ(t->FieldAsString(QStringLiteral("zh")), "中文");
  // This value has more digits than a double holds, so an exact match shows it was not converted
  // through floating point.
  EXPECT_EQ(t->FieldAsString(QStringLiteral("big")), "-9223372036854775807");
  EXPECT_EQ(Failure([&] { t->FieldAsString(QStringLiteral("nope")); }),
            "Field not found in dataset: nope");
}

// Row by row: each value with its kind, text as stored, and the failures GetTable has.
TEST_F(Scratch, ForEachRowHandsEachValueAsStored) {
  using Kind = platform::TSQLiteRow::Kind;
  // ForEachRow calls the function once per row with a TSQLiteRow that reports each value's Kind,
  // its Int64 and its stored text. Unlike FieldAsString, FieldIndex returns -1 for an unknown
  // name, while Text and Type throw for an index outside 0..ColCount()-1.
  TSQLiteDatabase db(path_);
  db.ExecSQL(QStringLiteral("create table t(a, b text)"));
  db.ExecSQL(QStringLiteral("insert into t values(-9223372036854775807, '中文')"));
  db.ExecSQL(QStringLiteral("insert into t values(1.5, null)"));
  db.ExecSQL(QStringLiteral("insert into t values(x'00ff41', '12')"));
  struct Seen {
    Kind a, b;
    int64_t number;
    std::string textA, textB;
  };
  std::vector<Seen> rows;
  int columns = 0, indexOfB = -1, indexOfNone = 0;
  db.ForEachRow(QStringLiteral("select a, B from t order by rowid"),
                [&](const platform::TSQLiteRow& r) {
                  columns = r.ColCount();
                  // "b" finds the column selected as "B", at index 1.
                  indexOfB = r.FieldIndex(QStringLiteral("b"));
                  indexOfNone = r.FieldIndex(QStringLiteral("c"));
                  rows.push_back({r.Type(0), r.Type(1), r.Int64(0), std::string(r.Text(0)),
                                  std::string(r.Text(1))});
                  EXPECT_EQ(Failure([&] { r.Text(2); }), "Field not found in dataset: 2");
                  EXPECT_EQ(Failure([&] { r.Type(-1); }), "Field not found in dataset: -1");
                });
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(indexOfB, 1);
  EXPECT_EQ(indexOfNone, -1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].a, Kind::Integer);
  EXPECT_EQ(rows[0].number, -9223372036854775807);
  EXPECT_EQ(rows[0].textA, "-9223372036854775807");
  EXPECT_EQ(rows[0].b, Kind::Text);
  EXPECT_EQ(rows[0].textB, "中文");
  EXPECT_EQ(rows[1].a, Kind::Float);
  EXPECT_EQ(rows[1].textA, "1.5");
  // A null value has Kind Null and reads as empty text.
  EXPECT_EQ(rows[1].b, Kind::Null);
  EXPECT_EQ(rows[1].textB, "");
  EXPECT_EQ(rows[2].a, Kind::Blob);
  EXPECT_EQ(rows[2].textA, std::string("\x00\xff\x41", 3));
  // '12' in a text column stays Text and keeps its text form "12".
  EXPECT_EQ(rows[2].textB, "12");

  int code = 0;
  EXPECT_TRUE(StartsWith(
      Failure([&] { db.ForEachRow(QStringLiteral("select * from nosuch"), [](auto&) {}); }, &code),
      "Could not prepare SQL statement\n"));
  EXPECT_EQ(code, SQLITE_ERROR);
  int seen = 0;
  EXPECT_TRUE(StartsWith(Failure([&] {
                           // On the first row a - 1 is already the lowest 64-bit integer, so abs
                           // overflows before any row is handed over, and seen stays 0.
                           db.ForEachRow(QStringLiteral("select abs(a - 1) from t order by rowid"),
                                         [&](auto&) { ++seen; });
                         }, &code),
                         "Could not retrieve data\n"));
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(code, SQLITE_ERROR);
  // SQL made only of blanks visits no rows and throws nothing.
  db.ForEachRow(QStringLiteral("  "), [&](auto&) { ++seen; });
  EXPECT_EQ(seen, 0);
}

// An empty result has Count 0 and is at Eof. Reading a field throws "Field a Not found. Empty
// dataset", a message unlike the one for an unknown name.
TEST_F(Scratch, ReadingAColumnOfAnEmptyResultFails) {
  TSQLiteDatabase db(path_);
  db.ExecSQL(QStringLiteral("create table t(a)"));
  auto t = db.GetTable(QStringLiteral("select a from t"));
  EXPECT_EQ(t->Count(), 0);
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(Failure([&] { t->FieldAsString(QStringLiteral("a")); }),
            "Field a Not found. Empty dataset");
}

// After the explicit id 41, the next automatic rowid is the highest plus one, 42.
TEST_F(Scratch, LastInsertRowIdIsThisConnectionsLastInsert) {
  TSQLiteDatabase db(path_);
  db.ExecSQL(QStringLiteral("create table t(id integer primary key, v)"));
  db.ExecSQL(QStringLiteral("insert into t(v) values('x')"));
  db.ExecSQL(QStringLiteral("insert into t(id, v) values(41, 'y')"));
  EXPECT_EQ(db.LastInsertRowID(), 41);
  db.ExecSQL(QStringLiteral("insert into t(v) values('z')"));
  EXPECT_EQ(db.LastInsertRowID(), 42);
}

// A second connection waits for a lock that is released within the busy time-out.
TEST_F(Scratch, LockedFileIsWaitedFor) {
  TSQLiteDatabase holder(path_);
  holder.ExecSQL(QStringLiteral("create table t(a)"));
  // The exclusive transaction keeps the file locked until the commit below.
  holder.ExecSQL(QStringLiteral("begin exclusive"));
  holder.ExecSQL(QStringLiteral("insert into t values(1)"));
  // std::async's future waits for the task in its destructor, so the captured holder and path_
  // outlive the task even if the ASSERT below returns early.
  auto writer = std::async(std::launch::async, [&] {
    TSQLiteDatabase db(path_);
    db.ExecSQL(QStringLiteral("insert into t values(2)"));
    return db.GetTable(QStringLiteral("select count(*) as n from t"))
        ->FieldAsString(QStringLiteral("n"));
  });
  // The writer is still waiting at 300 ms. After the commit it must finish and see both rows.
  EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  holder.ExecSQL(QStringLiteral("commit"));
  ASSERT_EQ(writer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(writer.get(), "2");
}

// A lock held past the time-out fails the query as busy.
TEST_F(Scratch, LockHeldPastTheTimeOutFailsTheQuery) {
  // The reader fails while preparing, with SQLITE_BUSY, once its wait runs out. The wait is
  // checked to last at least BusyTimeoutMs minus a 500 ms margin.
  TSQLiteDatabase holder(path_);
  holder.ExecSQL(QStringLiteral("create table t(a)"));
  holder.ExecSQL(QStringLiteral("begin exclusive"));
  TSQLiteDatabase reader(path_);
  int code = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::string msg =
      Failure([&] { reader.GetTable(QStringLiteral("select * from t")); }, &code);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The rollback comes before the checks, so the lock is released whatever they find.
  holder.ExecSQL(QStringLiteral("rollback"));
  EXPECT_TRUE(StartsWith(msg, "Could not prepare SQL statement\n")) << msg;
  EXPECT_EQ(code, SQLITE_BUSY);
  EXPECT_GE(waited, std::chrono::milliseconds(TSQLiteDatabase::BusyTimeoutMs - 500));
}


// A thread's own busy time-out holds for the connections it opens, and for no other thread's.
TEST_F(Scratch, ThreadBusyTimeOutBoundsItsOwnConnectionsOnly) {
  TSQLiteDatabase holder(path_);
  holder.ExecSQL(QStringLiteral("create table t(a)"));
  holder.ExecSQL(QStringLiteral("begin exclusive"));
  {
    // The scope sets this thread's time-out to 250 ms while it lives. A thread started inside it
    // still reports BusyTimeoutMs, and leaving the scope restores this thread's value.
    platform::TBusyTimeoutScope shortWait(250);
    EXPECT_EQ(TSQLiteDatabase::ThreadBusyTimeoutMs(), 250);
    auto other = std::async(std::launch::async, [] { return TSQLiteDatabase::ThreadBusyTimeoutMs(); });
    EXPECT_EQ(other.get(), TSQLiteDatabase::BusyTimeoutMs);

    TSQLiteDatabase reader(path_);
    bool busy = false;
    const auto start = std::chrono::steady_clock::now();
    try {
      reader.GetTable(QStringLiteral("select * from t"));
    } catch (const ESQLiteException& e) {
      busy = e.Busy();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(busy);
    // Failed on its own wait, long before the default one would have ended.
    EXPECT_LT(waited, std::chrono::milliseconds(TSQLiteDatabase::BusyTimeoutMs - 1000));
  }
  EXPECT_EQ(TSQLiteDatabase::ThreadBusyTimeoutMs(), TSQLiteDatabase::BusyTimeoutMs);
  holder.ExecSQL(QStringLiteral("rollback"));
  // A failure that is not a lock is not busy.
  try {
    holder.ExecSQL(QStringLiteral("select * from missing"));
    // ADD_FAILURE is reached only if the missing table throws nothing.
    ADD_FAILURE();
  } catch (const ESQLiteException& e) {
    EXPECT_FALSE(e.Busy());
  }
}
