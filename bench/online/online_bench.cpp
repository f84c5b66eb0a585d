// Reading search answers: an answer of 85 000 empty objects (under the size cap) read as the
// window reads it, beside the whole answer built as a document, with the heap each holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <nlohmann/json.hpp>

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

template <class Parse>
void Run(benchmark::State& state, const QByteArray& body, Parse parse) {
  size_t held = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto result = parse(body);
    held = HeapInUse() - before;
    benchmark::DoNotOptimize(result);
  }
  state.counters["body_KiB"] = double(body.size()) / 1024;
  state.counters["held_MiB"] = double(held) / (1024 * 1024);
}

void BM_ParseSearchAnswer_EmptyObjects(benchmark::State& state) {
  Run(state, EmptyObjects(int(state.range(0))), ParseSearchAnswer);
}
BENCHMARK(BM_ParseSearchAnswer_EmptyObjects)->Arg(85000)->Unit(benchmark::kMillisecond);

void BM_WholeDocument_EmptyObjects(benchmark::State& state) {
  Run(state, EmptyObjects(int(state.range(0))), [](const QByteArray& body) {
    nlohmann::json doc;
    ParseBoundedJson(body, doc);
    return doc;
  });
}
BENCHMARK(BM_WholeDocument_EmptyObjects)->Arg(85000)->Unit(benchmark::kMillisecond);

void BM_ParseSearchAnswer_Songs(benchmark::State& state) {
  Run(state, Songs(int(state.range(0))), ParseSearchAnswer);
}
BENCHMARK(BM_ParseSearchAnswer_Songs)->Arg(19)->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
