// A batch insert on its own thread while this thread lists, searches, deletes and reads
// the highest id: nothing fails for a lock, and the table ends consistent.
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "store_fixture.h"

TEST_F(StoreTest, BatchOnAThreadBesideTheUserInterfaceOperations) {
  Init();
  InsertSongs(Batch({QStringLiteral("before-1"), QStringLiteral("before-2")}));

  const int n = 800;
  auto batch = std::make_shared<TSongList>();
  for (int i = 0; i < n; ++i) {
    batch->push_back(Song(QStringLiteral("song-%1").arg(i), QStringLiteral("专辑"),
                          QStringLiteral("it's singer %1").arg(i % 7)));
    if (i % 100 == 99)  // a duplicate of an earlier entry of the same batch
      batch->push_back(Song(QStringLiteral("song-%1").arg(i - 10), QStringLiteral("专辑"),
                            QStringLiteral("it's singer %1").arg((i - 10) % 7)));
  }
  std::atomic<bool> done{false};
  auto worker = std::async(std::launch::async, [batch, &done] {
    auto ids = InsertSongs(*batch);
    done = true;
    return ids;
  });

  std::set<TSongId> deleted;
  int rounds = 0;
  TSongId lastMax = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++rounds;
    const TSongList all = ListSongs(soAddTimeAsc);
    const TSongList found = SearchSongs(QStringLiteral("'s singer 3"));
    for (const auto& s : found) ASSERT_TRUE(s->s_singer.endsWith(QStringLiteral("3")));
    const TSongId max = GetMaxSongId();
    ASSERT_GE(max, lastMax);  // only ids below the highest are deleted here
    lastMax = max;
    // Delete the lowest id while at least two rows exist, so the highest stays.
    if (all.size() >= 2 && rounds % 3 == 0) {
      TSongId lowest = all[0]->s_id;
      for (const auto& s : all) lowest = std::min(lowest, s->s_id);
      if (lowest != max) {
        DeleteSong(lowest);
        deleted.insert(lowest);
      }
    }
  }
  ASSERT_EQ(worker.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const std::vector<TSongId> ids = worker.get();
  ASSERT_EQ(ids.size(), batch->size());
  EXPECT_GT(rounds, 3) << "the batch ended before the other thread got going";

  // Each entry's id names a row holding that entry, unless this thread deleted it.
  std::map<TSongId, const TTSL*> byId;
  const TSongList rows = ListSongs(0);
  for (const auto& r : rows) byId[r->s_id] = r.get();
  std::set<TSongId> expected = {1, 2};
  for (size_t i = 0; i < ids.size(); ++i) {
    expected.insert(ids[i]);
    if (deleted.count(ids[i])) continue;
    ASSERT_EQ(byId.count(ids[i]), 1u) << i;
    EXPECT_EQ(byId[ids[i]]->s_title, (*batch)[i]->s_title);
  }
  for (TSongId d : deleted) expected.erase(d);
  std::set<TSongId> actual;
  for (const auto& r : rows) actual.insert(r->s_id);
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(rows.size(), size_t(n) + 2 - deleted.size());
  EXPECT_EQ(Scalar(QStringLiteral("pragma integrity_check")), "ok");
}
