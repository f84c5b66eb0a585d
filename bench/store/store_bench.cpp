// Store speed with large libraries: listing, searching, and adding a batch of new songs.
// Each fixture is a real database file in a temporary application-data folder.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "platform/sqlite/SQLiteTable3.h"
#include "store/UnitStore.h"

namespace {

std::string g_root;

enum class Variant { AsIs, NoDupIndex, Wal };

// A store of `songs` songs in its own folder, made once per size and variant.
void UseStore(int songs, Variant variant = Variant::AsIs) {
  static std::map<std::pair<int, Variant>, std::string> made;
  auto& dir = made[{songs, variant}];
  if (dir.empty()) {
    dir = g_root + "/s" + std::to_string(songs) + "v" + std::to_string(int(variant));
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    InitDatabase();
    platform::TSQLiteDatabase db(DatabasePath());
    if (variant == Variant::NoDupIndex)
      db.ExecSQL(QStringLiteral("drop index quavel_lst_dup"));
    if (variant == Variant::Wal) db.GetTable(QStringLiteral("pragma journal_mode=wal"));
    db.ExecSQL(QStringLiteral("begin"));
    for (int i = 0; i < songs; ++i)
      db.ExecSQL(QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,"
                                "s_ltime,s_addtime,s_npt) values('歌曲 song %1','/music/"
                                "song %1.mp3','专辑 album %2','歌手 singer %3','',%4,%5,0)")
                     .arg(i)
                     .arg(i % 500)
                     .arg(i % 300)
                     .arg(180 + i % 120)
                     .arg(2601010000LL + i % 100000));
    db.ExecSQL(QStringLiteral("commit"));
  }
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
}

TSongList NewSongs(int n) {
  TSongList batch;
  for (int i = 0; i < n; ++i) {
    auto s = std::make_unique<TTSL>();
    s->s_title = QStringLiteral("新歌 new %1").arg(i);
    s->s_artist = QStringLiteral("专辑 album");
    s->s_singer = QStringLiteral("歌手 singer");
    s->s_path = QStringLiteral("/music/new %1.mp3").arg(i);
    s->s_addtime = 2612151930;
    batch.push_back(std::move(s));
  }
  return batch;
}

void BM_ListSongs(benchmark::State& state) {
  UseStore(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ListSongs(soAddTimeAsc));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSongs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Not what the store does: the same rows read with each column looked up once per result
// instead of by name for every row.
void BM_ListSongs_ColumnsOnce(benchmark::State& state) {
  UseStore(int(state.range(0)));
  for (auto _ : state) {
    platform::TSQLiteDatabase db(DatabasePath());
    auto t = db.GetTable(QStringLiteral("select * from quavel_lst order by s_addtime asc"));
    int c[9];
    const char* names[9] = {"s_id", "s_title", "s_path", "s_artist", "s_singer",
                            "s_url", "s_ltime", "s_addtime", "s_npt"};
    for (int i = 0; i < 9; ++i) c[i] = t->FieldIndex(QString::fromLatin1(names[i]));
    TSongList songs;
    songs.reserve(size_t(t->Count()));
    const auto text = [&](int i) {
      const std::string b = t->FieldAsString(c[i]);
      return QString::fromUtf8(b.data(), qsizetype(b.size()));
    };
    for (; !t->Eof(); t->Next()) {
      auto s = std::make_unique<TTSL>();
      s->s_id = std::stoi(t->FieldAsString(c[0]));
      s->s_title = text(1);
      s->s_path = text(2);
      s->s_artist = text(3);
      s->s_singer = text(4);
      s->s_url = text(5);
      s->s_ltime = std::stoi(t->FieldAsString(c[6]));
      s->s_addtime = std::stoll(t->FieldAsString(c[7]));
      s->s_nowplaytime = std::stoi(t->FieldAsString(c[8]));
      songs.push_back(std::move(s));
    }
    benchmark::DoNotOptimize(songs);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSongs_ColumnsOnce)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// "singer 7" is held by songs 7, 17, 27, ... of every 300 singers: about 1,300 of 100,000.
void BM_SearchSongs(benchmark::State& state) {
  UseStore(int(state.range(0)));
  size_t found = 0;
  for (auto _ : state) found = SearchSongs(QStringLiteral("singer 7")).size();
  state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchSongs)->Arg(100000)->Unit(benchmark::kMillisecond);

void InsertBatch(benchmark::State& state, Variant variant) {
  const int base = int(state.range(0));
  UseStore(base, variant);
  const TSongList batch = NewSongs(1000);
  for (auto _ : state) {
    InsertSongs(batch);
    state.PauseTiming();
    platform::TSQLiteDatabase db(DatabasePath());
    db.ExecSQL(QStringLiteral("delete from quavel_lst where s_id > %1").arg(base));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_InsertSongs(benchmark::State& state) { InsertBatch(state, Variant::AsIs); }
BENCHMARK(BM_InsertSongs)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

// Not what the store does: the same operations on a file without the index of the
// duplicate test (as files were before it), or switched to write-ahead logging.
void BM_InsertSongs_NoDupIndex(benchmark::State& state) { InsertBatch(state, Variant::NoDupIndex); }
BENCHMARK(BM_InsertSongs_NoDupIndex)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
void BM_InsertSongs_Wal(benchmark::State& state) { InsertBatch(state, Variant::Wal); }
BENCHMARK(BM_InsertSongs_Wal)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

// The first start on a file made before the duplicate test had its index: the index is built.
void BM_InitDatabase_AddsDupIndex(benchmark::State& state) {
  UseStore(int(state.range(0)), Variant::NoDupIndex);
  for (auto _ : state) {
    InitDatabase();
    state.PauseTiming();
    platform::TSQLiteDatabase db(DatabasePath());
    db.ExecSQL(QStringLiteral("drop index quavel_lst_dup"));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitDatabase_AddsDupIndex)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// How long a user-interface call waits while a batch of 1,000 is stored on a thread.
void BM_GetMaxSongIdDuringBatch(benchmark::State& state) {
  const int base = int(state.range(0));
  UseStore(base);
  const TSongList batch = NewSongs(1000);
  double worst = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      InsertSongs(batch);
      done = true;
    });
    while (!done) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(GetMaxSongId());
      worst = std::max(worst, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - t0).count());
      ++calls;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    state.PauseTiming();
    platform::TSQLiteDatabase db(DatabasePath());
    db.ExecSQL(QStringLiteral("delete from quavel_lst where s_id > %1").arg(base));
    state.ResumeTiming();
  }
  state.counters["calls"] = double(calls);
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_GetMaxSongIdDuringBatch)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/zolta-store-bench-XXXXXX";
  g_root = mkdtemp(tmpl);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::system(("rm -rf '" + g_root + "'").c_str());
  return 0;
}
