// A process killed in the middle of a batch leaves a sound file with every committed entry;
// one killed while it makes the store leaves no store or a whole one.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstring>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "platform/system/Paths.h"
#include "store_fixture.h"

namespace {

pid_t StartHelper(const std::string& tag, int count) {
  const std::string n = std::to_string(count);
  pid_t pid = fork();
  if (pid == 0) {
    execl(STORE_CRASH_HELPER, STORE_CRASH_HELPER, tag.c_str(), n.c_str(), (char*)nullptr);
    _exit(127);
  }
  return pid;
}

// Kills and reaps the helper however the test leaves the scope.
struct Child {
  pid_t pid;
  bool reaped = false;
  int status = 0;
  // Kills it now; true when it was still running until then.
  bool Kill() {
    const bool running = waitpid(pid, &status, WNOHANG) == 0;
    if (running) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    reaped = true;
    return running;
  }
  ~Child() {
    if (!reaped && pid > 0) Kill();
  }
};

}  // namespace

TEST_F(StoreTest, KilledBatchLeavesEveryCommittedEntry) {
  Init();
  std::mt19937 rng(std::random_device{}());
  const int rounds = 4;
  std::vector<TSongId> seenBeforeKill;
  int leftJournal = 0;  // kills that left a transaction to roll back
  for (int r = 0; r < rounds; ++r) {
    const TSongId startMax = GetMaxSongId();
    Child child{StartHelper("r" + std::to_string(r), 200000)};
    ASSERT_GT(child.pid, 0);
    // Wait until some entries of this round are committed, then kill at a random moment.
    TSongId seen = startMax;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen < startMax + 20 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      seen = GetMaxSongId();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    seen = GetMaxSongId();
    ASSERT_TRUE(child.Kill()) << "helper ended by itself with status " << child.status;
    ASSERT_TRUE(WIFSIGNALED(child.status));
    ASSERT_GE(seen, startMax + 20) << "helper stored too little in time";
    leftJournal += access((DatabasePath() + "-journal").c_str(), F_OK) == 0;
    seenBeforeKill.push_back(seen);
  }

  RecordProperty("kills_leaving_a_journal", leftJournal);
  EXPECT_EQ(Scalar(QStringLiteral("pragma integrity_check")), "ok");
  // Rows are rounds of consecutive entries r<round>-0, r<round>-1, ..., with ids 1, 2, 3, ...
  const TSongList rows = ListSongs(0);
  size_t i = 0;
  for (int r = 0; r < rounds; ++r) {
    int k = 0;
    const QString prefix = QStringLiteral("r%1-").arg(r);
    for (; i < rows.size() && rows[i]->s_title.startsWith(prefix); ++i, ++k) {
      ASSERT_EQ(rows[i]->s_id, TSongId(i + 1));
      ASSERT_EQ(rows[i]->s_title, prefix + QString::number(k));
      ASSERT_EQ(rows[i]->s_singer, QStringLiteral("歌手 singer"));
    }
    EXPECT_GE(int32_t(i), seenBeforeKill[size_t(r)]) << "round " << r << " lost entries";
  }
  EXPECT_EQ(i, rows.size());
  // The store goes on working on that file.
  EXPECT_EQ(InsertSongs(Batch({QStringLiteral("after")})), std::vector<TSongId>{TSongId(i + 1)});
}

// Each round kills a first start the moment the database file shows in the folder, which
// is before the tables are made when the file is built in place.
TEST_F(StoreTest, FirstStartKilledAsTheFileAppearsLeavesAWholeStore) {
  const std::string dbName = DatabasePath().substr(StoreDir().size() + 1);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::system(("rm -rf '" + StoreDir() + "'").c_str());
    ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, StoreDir().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    Child child{StartHelper("first", 0)};
    ASSERT_GT(child.pid, 0);
    bool appeared = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!appeared && std::chrono::steady_clock::now() < deadline) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      alignas(inotify_event) char buf[4096];
      const ssize_t n = read(watch, buf, sizeof buf);
      for (ssize_t at = 0; n > 0 && at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len && dbName == e->name) appeared = true;
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
    child.Kill();
    close(watch);
    ASSERT_TRUE(appeared) << "the helper never made the file";

    // Whatever the kill left, the file there is a whole store.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                    "and name in ('quavel_config', 'quavel_lst')")),
              "2");
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) || ' ' || con_circle from quavel_config")),
              "1 1003");
    // The next start works on it.
    ASSERT_TRUE(InitDatabase());
    EXPECT_EQ(LoadConfig()->con_volv, 100);
    EXPECT_EQ(InsertSongs(Batch({QStringLiteral("a")})), std::vector<TSongId>{1});
  }
}

// Two starts at the same moment (a file manager opening several songs) on a file left
// unfinished: both would build it anew. The other start is held still just after it began
// its new file; this one meanwhile gets its store and keeps a song in it, which the other's
// renaming must not throw away.
TEST_F(StoreTest, StartAtTheSameMomentKeepsWhatTheFirstStored) {
  const std::string tempPrefix = DatabasePath().substr(StoreDir().size() + 1) + ".new-";
  bool held = false;
  for (int round = 0; round < 20 && !held; ++round) {
    std::system(("rm -rf '" + StoreDir() + "'").c_str());
    ASSERT_TRUE(platform::ForceDirectories(StoreDir()));
    { std::ofstream unfinished(DatabasePath()); }  // what a killed first start left
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, StoreDir().c_str(), IN_CREATE), 0);
    Child other{StartHelper("other", 0)};
    ASSERT_GT(other.pid, 0);
    bool stopped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stopped && std::chrono::steady_clock::now() < deadline &&
           waitpid(other.pid, &other.status, WNOHANG) == 0) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      alignas(inotify_event) char buf[4096];
      const ssize_t n = read(watch, buf, sizeof buf);
      for (ssize_t at = 0; n > 0 && at < n && !stopped;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len && std::strncmp(e->name, tempPrefix.c_str(), tempPrefix.size()) == 0)
          stopped = kill(other.pid, SIGSTOP) == 0;
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
    close(watch);
    if (!stopped) continue;
    struct stat st {};
    ASSERT_EQ(stat(DatabasePath().c_str(), &st), 0);
    held = st.st_size == 0;  // else it renamed before it was held: another round
    if (!held) {
      kill(other.pid, SIGCONT);
      continue;
    }

    std::atomic<bool> done{false};
    std::string failure;
    std::thread first([&] {
      try {
        if (!InitDatabase()) failure = "InitDatabase gave false";
        InsertSongs(Batch({QStringLiteral("mine")}));
      } catch (const std::exception& e) {
        failure = e.what();
      }
      done = true;
    });
    // Time for an unhindered start to store its song; then the other goes on.
    for (int i = 0; i < 50 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(other.pid, SIGCONT);
    ASSERT_EQ(waitpid(other.pid, &other.status, 0), other.pid);
    other.reaped = true;
    first.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(WIFEXITED(other.status) && WEXITSTATUS(other.status) == 0) << other.status;
    EXPECT_EQ(Titles(ListSongs(0)), std::vector<QString>{QStringLiteral("mine")});
    EXPECT_EQ(LoadConfig()->circle, 1003);
  }
  ASSERT_TRUE(held) << "the other start was never held before it renamed its file";
}
