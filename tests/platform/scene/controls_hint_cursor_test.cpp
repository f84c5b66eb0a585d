// Cursors and hints of controls: the cursor a list's mouse-move handler sets shows at once,
// the text box shows the text cursor, and a row's button with a hint gets its tooltip.
#include "SceneFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TEST(ControlCursors, ListHandlerCursorAndTextCursor) {
  SceneFixture f(300, 200);
  auto* list = f.Add<TvxListBox>();
  list->SetBounds(0, 0, 300, 150);
  for (int i = 0; i < 2; ++i) {
    auto* row = new TvxListBoxItem;
    row->SetParent(list);
    row->SetHeight(50);
  }
  list->OnMouseMove = [list](TvxObject*, TShiftState, float x, float y, float, float) {
    list->SetCursor(list->ItemByPoint(x, y) ? crHandPoint : crDefault);
  };
  auto* box = f.Add<TvxHudTextBox>();
  box->SetBounds(0, 160, 200, 30);
  f.scene->PointerMove(QPointF(50, 30));
  EXPECT_EQ(f.scene->cursor().shape(), Qt::PointingHandCursor);
  f.scene->PointerMove(QPointF(50, 130));  // below the rows, still over the list
  EXPECT_EQ(f.scene->cursor().shape(), Qt::ArrowCursor);
  f.scene->PointerMove(QPointF(50, 175));
  EXPECT_EQ(f.scene->cursor().shape(), Qt::IBeamCursor);
}

TEST(ControlHints, ARowButtonShowsItsHint) {
  SceneFixture f(300, 100);
  f.scene->Clock().SetManual(false);
  auto* list = f.Add<TvxListBox>();
  list->SetBounds(0, 0, 300, 100);
  auto* row = new TvxListBoxItem;
  row->SetParent(list);
  row->SetHeight(50);
  auto* del = new TvxBitmapButton;
  del->SetParent(row);
  del->SetBounds(270, 15, 20, 20);
  del->SetHint(QString::fromUtf8("删除歌曲"));
  del->SetShowHint(true);
  TvxVisualObject* hinted = nullptr;
  f.scene->SetHintHook([&](TvxVisualObject* o, const QPoint&) { hinted = o; });
  f.scene->PointerMove(QPointF(280, 26));
  ASSERT_EQ(f.scene->Hovered(), del);
  QElapsedTimer t;
  t.start();
  while (!hinted && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(hinted, del);
}

}  // namespace
