// A play list of 10 000 and 100 000 rows of eleven objects each, built the way the window
// builds it (every row's delete button takes its picture from a bitmap list): the time to
// build it and the memory the rows take, the first two frames, one full frame, an unchanged
// frame, finding the row under the pointer, and clearing the list. "styled" rows draw their
// delete button with a fading-panel style from the layer's style holder, as the window does.
// Uses the list box when the controls are built, else a plain column.
#include "tests/platform/scene/RowFixture.h"

#include "platform/scene/TdxBitmapList.h"
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxResources.h"
#include "platform/scene/controls/StyleKit.h"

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

// Bytes of heap in use.
double HeapBytes() { return double(mallinfo2().uordblks); }

// A panel that fades in under the pointer, with a text and a picture part.
TvxVisualObject* FadingPanelStyle() {
  using namespace stylekit;
  TvxLayout* root = Root();
  TvxRectangle* bg = Rect(root, "background", vaContents, 0xFFF49090, vcNull, 2);
  bg->SetOpacity(0);
  FloatOn(bg, "Opacity", 0.65f, 0.2f, "IsMouseOver=true;IsPressed=false");
  FloatOn(bg, "Opacity", 0, 0.2f, "IsMouseOver=false");
  FloatOn(bg, "Opacity", 0, 0.2f, "IsPressed=true");
  Text(root, "text", 0xFFEFFA18, vaNone);
  auto* image = new TvxImage;
  image->SetStyleName("image");
  image->SetParent(root);
  return Finish(root);
}

struct Window {
  explicit Window(bool styled) {
    QImage del(48, 48, QImage::Format_ARGB32_Premultiplied);
    del.fill(Qt::white);
    bitmaps.Add(QStringLiteral("delete"), del);
    if (styled) holder.AddStyle("btnStyleBlack", FadingPanelStyle);
    scene = std::make_unique<TdxScene>();
    scene->resize(550, 330);
    scene->Clock().SetManual(true);
    layer = new TdxGUIObjectLayer;
    layer->SetSize(520, 315, 8);
    layer->SetPosition(275, 165, 0);
    layer->SetStyle(&holder);
    scene->AddObject(layer);
    list = new List;
    list->SetBounds(0, 44.5f, 520, 273);
    list->SetClipChildren(true);
    list->SetParent(layer);
  }
  ~Window() { scene.reset(); }  // the tree goes before the holder
  // Builds the rows and shows the first two frames, so what follows is the steady state.
  void FillAndShow(int rows) {
    Fill(rows);
    QImage img(550, 330, QImage::Format_ARGB32_Premultiplied);
    Paint(img);
    layer->InvalidateSurface();
    Paint(img);
  }
  void Fill(int rows) {
    for (int i = 0; i < rows; ++i) {
      auto row = BuildPlayListRow<Item>(list, kRealListBox ? 0 : 520,
                                        QStringLiteral("歌曲 %1").arg(i), QStringLiteral("歌手"),
                                        bitmaps.Bitmap(0));
      if (!kRealListBox) row.item->SetPositionY(50.0f * i);
    }
    scene->UpdateScene();
  }
  void Paint(QImage& img) {
    QPainter p(&img);
    scene->PaintScene(p, QRectF(0, 0, 550, 330));
  }
  TvxResources holder;
  TdxBitmapList bitmaps;
  std::unique_ptr<TdxScene> scene;
  TdxGUIObjectLayer* layer = nullptr;
  List* list = nullptr;
};

int Rows(const benchmark::State& state) { return int(state.range(0)); }
bool Styled(const benchmark::State& state) { return state.range(1) != 0; }

void RowArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "styled"});
  for (int rows : {10000, 100000})
    for (int styled : {0, 1}) b->Args({rows, styled});
}

// Building and laying out the rows, and the memory they take.
void BM_BuildRows(benchmark::State& state) {
  const int rows = Rows(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>(Styled(state));
    const double before = HeapBytes();
    state.ResumeTiming();
    w->Fill(rows);
    state.PauseTiming();
    const double used = HeapBytes() - before;
    state.counters["KiB_per_row"] = used / 1024.0 / rows;
    state.counters["MiB_total"] = used / (1024.0 * 1024.0);
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildRows)->Apply(RowArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first two frames after the rows were built: what the window shows when it opens.
void BM_FirstTwoFrames(benchmark::State& state) {
  const int rows = Rows(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>(Styled(state));
    w->Fill(rows);
    QImage img(550, 330, QImage::Format_ARGB32_Premultiplied);
    state.ResumeTiming();
    w->Paint(img);
    w->layer->InvalidateSurface();
    w->Paint(img);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstTwoFrames)->Apply(RowArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

// One full repaint of the window's list (not the kept picture).
void BM_PaintOneFrame(benchmark::State& state) {
  Window w(Styled(state));
  w.FillAndShow(Rows(state));
  QImage img(550, 330, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    w.layer->InvalidateSurface();
    img.fill(Qt::transparent);
    w.Paint(img);
  }
}
BENCHMARK(BM_PaintOneFrame)->Apply(RowArgs)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
  Window w(Styled(state));
  w.FillAndShow(Rows(state));
  QImage img(550, 330, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) w.Paint(img);
}
BENCHMARK(BM_UnchangedFrame)->Apply(RowArgs)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  Window w(Styled(state));
  w.FillAndShow(Rows(state));
  for (auto _ : state) benchmark::DoNotOptimize(w.scene->ObjectAtPoint({300, 200}));
}
BENCHMARK(BM_HitTest)->Apply(RowArgs)->Unit(benchmark::kMicrosecond);

// Clearing the list after it was shown ("清空列表").
void BM_ClearRows(benchmark::State& state) {
  const int rows = Rows(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>(Styled(state));
    w->FillAndShow(rows);
    state.ResumeTiming();
    ClearList(w->list);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClearRows)->Apply(RowArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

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
