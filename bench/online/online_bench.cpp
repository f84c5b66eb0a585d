// Reading search answers: an answer of 85 000 empty objects (under the size cap) read as the
// window reads it, on the calling thread and on a thread of its own as the window's worker
// does, beside the whole answer built as a document. Each gives the heap the result holds and
// the resident memory of the whole process before the first read, while a result is held,
// and once the results are released.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "online/SongSearch.h"
#include "online/common.h"

namespace {

QByteArray EmptyObjects(int n) {
  QByteArray body = "{\"songList\":[";
  for (int i = 0; i < n; ++i) body += i ? ",{}" : "{}";
  return body + "]}";
}

QByteArray Songs(int n) {
  QByteArray body = "{\"songList\":[";
  for (int i = 0; i < n; ++i)
    body += QByteArray(i ? "," : "") + "{\"name\":\"七里香 " + QByteArray::number(i) +
            "\",\"singer\":\"周杰伦\",\"duration\":\"4:05\",\"album\":\"a\","
            "\"mp3\":\"http://127.0.0.1/x.mp3\"}";
  return body + "]}";
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small blocks and mapped ones
}

// Resident memory of the whole process.
double ResidentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

template <class Parse>
void Run(benchmark::State& state, const QByteArray& body, Parse parse) {
  const double before = ResidentMiB();
  double holding = 0;
  size_t held = 0;
  for (auto _ : state) {
    const size_t heapBefore = HeapInUse();
    auto result = parse(body);
    state.PauseTiming();
    held = HeapInUse() - heapBefore;
    holding = std::max(holding, ResidentMiB());
    state.ResumeTiming();
    benchmark::DoNotOptimize(result);
  }
  state.counters["body_KiB"] = double(body.size()) / 1024;
  state.counters["held_MiB"] = double(held) / (1024 * 1024);
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_holding_MiB"] = holding;
  state.counters["rss_released_MiB"] = ResidentMiB();
}

// The window's way: read on a thread that ends, the result released on this one.
std::optional<TSearchAnswer> ParseOnWorker(const QByteArray& body) {
  std::optional<TSearchAnswer> answer;
  std::thread worker([&] { answer = ParseSearchAnswer(body); });
  worker.join();
  return answer;
}

void BM_ParseSearchAnswer_EmptyObjects(benchmark::State& state) {
  Run(state, EmptyObjects(int(state.range(0))), ParseSearchAnswer);
}
BENCHMARK(BM_ParseSearchAnswer_EmptyObjects)->Arg(85000)->Unit(benchmark::kMillisecond);

void BM_ParseSearchAnswerOnWorker_EmptyObjects(benchmark::State& state) {
  Run(state, EmptyObjects(int(state.range(0))), ParseOnWorker);
}
BENCHMARK(BM_ParseSearchAnswerOnWorker_EmptyObjects)
    ->Arg(85000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ParseSearchAnswer_Songs(benchmark::State& state) {
  Run(state, Songs(int(state.range(0))), ParseSearchAnswer);
}
BENCHMARK(BM_ParseSearchAnswer_Songs)->Arg(19)->Arg(1500)->Unit(benchmark::kMillisecond);

// Last: memory a whole document leaves behind would count in the figures after it.
void BM_WholeDocument_EmptyObjects(benchmark::State& state) {
  Run(state, EmptyObjects(int(state.range(0))), [](const QByteArray& body) {
    nlohmann::json doc;
    ParseBoundedJson(body, doc);
    return doc;
  });
}
BENCHMARK(BM_WholeDocument_EmptyObjects)->Arg(85000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
