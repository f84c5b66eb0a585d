// The store held by another program: the window's own store calls give up after a short
// wait and leave the list as it was, while songs added meanwhile are stored once the other
// program lets the file go, however long it held it.
#include "PlayListFixture.h"

#include <QElapsedTimer>

namespace {

// Another program's exclusive transaction on the store (no reader gets in) until released.
class ExclusiveLock {
 public:
  ExclusiveLock() {
    EXPECT_EQ(sqlite3_open(DatabasePath().c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void Release() {
    if (!db_) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }
  ~ExclusiveLock() { Release(); }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

class LockedStore : public PlayListFixture {
 protected:
  // ms of real time a handler took.
  template <class F>
  qint64 Took(F fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return t.elapsed();
  }
};

TEST_F(LockedStore, SongsAddedWhileTheStoreIsHeldAreStoredOnceItIsFree) {
  TunitMain& w = OpenWith(Tones(2, 0.5), 1001);
  const QString a = TaggedTone("a.wav", 0.3, "A", "S");
  const QString b = TaggedTone("b.wav", 0.3, "B", "S");
  auto lock = std::make_unique<ExclusiveLock>();
  // The rows come at once, numbered from the rows since the store cannot be read.
  AddFiles({a, b});
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(TagOf(2), 3);
  EXPECT_EQ(TagOf(3), 4);
  // Held far longer than a batch's wait for the file.
  const qint64 held = 6000;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < held) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(w.BatchesIdle()) << "the batch is still waiting";
  lock->Release();
  ASSERT_TRUE(WaitBatches());
  const auto stored = Stored();
  EXPECT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored.count(a), 1u);
  EXPECT_EQ(stored.count(b), 1u);
  ExpectTagsStored();
}

TEST_F(LockedStore, TheWindowsCallsGiveUpSoonAndLeaveTheListAsItWas) {
  OpenWith(Tones(3, 0.5), 1001);
  ExclusiveLock lock;
  const int32_t tag = TagOf(1);
  // Deleting a stored song needs the store: the row stays.
  const qint64 deleting = Took([&] { DeleteRow(1); });
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(TagOf(1), tag);
  // A row added meanwhile and deleted before its batch could store it needs no store.
  const QString c = TaggedTone("c.wav", 0.3, "C", "S");
  AddFiles({c});
  ASSERT_EQ(Rows(), 4);
  DeleteRow(3);
  EXPECT_EQ(Rows(), 3);
  lock.Release();
  ASSERT_TRUE(WaitBatches());
  EXPECT_EQ(Stored().count(c), 0u);
  EXPECT_EQ(Stored().size(), 3u);
  ExpectTagsStored();
  // The handler waited for the file far less than a batch does.
  EXPECT_LT(deleting, platform::TSQLiteDatabase::BusyTimeoutMs - 1000);
}
