// A play list of 10 000 rows of eleven objects each: the time to build it, the time to paint
// one frame of the window's list, the time to find the row under the pointer, and the memory
// the rows take. Uses the list box when the controls are built, else a plain column.
#include "tests/platform/scene/RowFixture.h"

#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

#if __has_include("platform/scene/controls/TvxListBox.h") && !defined(SCENE_BENCH_COLUMN)
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxListBoxItem.h"
using List = TvxListBox;
using Item = TvxListBoxItem;
constexpr bool kRealListBox = true;
void ClearList(List* l) { l->Clear(); }
#else
using List = TvxLayout;
using Item = TvxLayout;
constexpr bool kRealListBox = false;
void ClearList(List* l) { l->DeleteChildren(); }
#endif

namespace {

constexpr int kRows = 10000;

// Bytes of heap in use.
double HeapBytes() { return double(mallinfo2().uordblks); }

struct Window {
  Window() {
    scene = std::make_unique<TdxScene>();
    scene->resize(550, 330);
    scene->Clock().SetManual(true);
    layer = new TdxGUIObjectLayer;
    layer->SetSize(520, 315, 8);
    layer->SetPosition(275, 165, 0);
    scene->AddObject(layer);
    list = new List;
    list->SetBounds(0, 44.5f, 520, 273);
    list->SetClipChildren(true);
    list->SetParent(layer);
  }
  void Fill(int rows) {
    for (int i = 0; i < rows; ++i) {
      auto row = BuildPlayListRow<Item>(list, kRealListBox ? 0 : 520,
                                        QStringLiteral("歌曲 %1").arg(i), QStringLiteral("歌手"));
      if (!kRealListBox) row.item->SetPositionY(50.0f * i);
    }
    scene->UpdateScene();
  }
  std::unique_ptr<TdxScene> scene;
  TdxGUIObjectLayer* layer = nullptr;
  List* list = nullptr;
};

// Building and laying out the rows (the window's first frame would follow).
void BM_BuildRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>();
    const double before = HeapBytes();
    state.ResumeTiming();
    w->Fill(kRows);
    state.PauseTiming();
    const double used = HeapBytes() - before;
    state.counters["rows"] = kRows;
    state.counters["KiB_per_row"] = used / 1024.0 / kRows;
    state.counters["MiB_total"] = used / (1024.0 * 1024.0);
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PaintOneFrame(benchmark::State& state) {
  Window w;
  w.Fill(kRows);
  QImage img(550, 330, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    w.layer->InvalidateSurface();  // a full repaint, not the kept picture
    img.fill(Qt::transparent);
    QPainter p(&img);
    w.scene->PaintScene(p, QRectF(0, 0, 550, 330));
  }
}
BENCHMARK(BM_PaintOneFrame)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
  Window w;
  w.Fill(kRows);
  QImage img(550, 330, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&img);
    w.scene->PaintScene(p, QRectF(0, 0, 550, 330));
  }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  Window w;
  w.Fill(kRows);
  for (auto _ : state) benchmark::DoNotOptimize(w.scene->ObjectAtPoint({300, 200}));
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

void BM_FreeRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>();
    w->Fill(kRows);
    state.ResumeTiming();
    ClearList(w->list);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FreeRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("list", kRealListBox ? "TvxListBox" : "TvxLayout column");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
