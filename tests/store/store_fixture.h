// A fresh application-data folder per test, and small helpers to build songs and look
// into the database file directly.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sqlite/SQLiteTable3.h"
#include "store/UnitStore.h"

// Each test gets its own temporary root and points XDG_DATA_HOME at a data folder inside it. The
// third argument of setenv, 1, replaces any value already set.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zolta-store-XXXXXX";
    root_ = mkdtemp(tmpl);
    dataDir_ = root_ + "/data";
    setenv("XDG_DATA_HOME", dataDir_.c_str(), 1);
  }
  // Removes the root and everything under it; the path is single-quoted for the shell.
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  // A store prepared as on a first start.
  void Init() { ASSERT_TRUE(InitDatabase()); }

  // Path is "/music/<title>.mp3" and the length is 215. The url and now-play time are left as a
  // new TTSL holds them.
  static std::unique_ptr<TTSL> Song(const QString& title, const QString& album,
                                    const QString& singer, int64_t addtime = 2603091405) {
    auto s = std::make_unique<TTSL>();
    s->s_title = title;
    s->s_artist = album;
    s->s_singer = singer;
    s->s_path = QStringLiteral("/music/") + title + QStringLiteral(".mp3");
    s->s_ltime = 215;
    s->s_addtime = addtime;
    return s;
  }
  static TSongList Batch(std::initializer_list<QString> titles) {
    TSongList batch;
    // Every entry has album "Album" and singer "Singer", so entries differ only by title.
    for (const QString& t : titles) batch.push_back(Song(t, QStringLiteral("Album"), QStringLiteral("Singer")));
    return batch;
  }
  static std::vector<QString> Titles(const TSongList& songs) {
    std::vector<QString> out;
    for (const auto& s : songs) out.push_back(s->s_title);
    return out;
  }
  static std::vector<TSongId> Ids(const TSongList& songs) {
    std::vector<TSongId> out;
    for (const auto& s : songs) out.push_back(s->s_id);
    return out;
  }

  // Runs one statement on a connection of the test's own.
  static void Exec(const QString& sql) {
    // Opens a fresh connection for each call, separate from the store's own.
    platform::TSQLiteDatabase db(DatabasePath());
    db.ExecSQL(sql);
  }
  static std::string Scalar(const QString& sql) {
    platform::TSQLiteDatabase db(DatabasePath());
    auto t = db.GetTable(sql);
    // Returns the first field of the first row as text, or "<no row>" when the query gives no row.
    return t->Count() ? t->FieldAsString(0) : std::string("<no row>");
  }

  std::string root_, dataDir_;
};

// Lets gtest print QString values in failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
