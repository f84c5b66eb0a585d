// List boxes driven through the scene: rows of any subtree and plain texts, the row under a
// point, selection, mouse tracking, wheel and scroll bar (part of the list for enter and
// leave), the default look's margins before the first frame, and painting of the visible
// rows only.
#include "SceneFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxScrollBar.h"
#include "platform/scene/controls/TvxStringListBox.h"

#include <gtest/gtest.h>
#include <set>

#include <vector>

namespace {

// A row like the play list's: height set after parenting, parts found by binding names.
TvxListBoxItem* AddRow(TvxListBox* list, const QString& title, float height = 50) {
  auto* row = new TvxListBoxItem;
  row->SetParent(list);
  row->SetHeight(height);
  row->SetPadding(0, 5, 0, 0);
  auto* layout = new TvxLayout;
  layout->SetParent(row);
  layout->SetAlign(vaClient);
  auto* back = new TvxRectangle;
  back->SetParent(layout);
  back->SetBindingName("backcolor");
  back->SetAlign(vaClient);
  back->Fill().SetColor(vcNull);
  back->SetHitTest(false);
  auto* text = new TvxText;
  text->SetParent(back);
  text->SetBindingName("title");
  text->SetAlign(vaClient);
  text->SetText(title);
  text->SetHitTest(false);
  return row;
}

struct ListFixture : SceneFixture {
  ListFixture() : SceneFixture(300, 200) {
    list = Add<TvxListBox>();
    list->SetBounds(0, 20, 300, 160);
  }
  TvxListBox* list;
};

TEST(ListBox, RowsOfAnySubtreeAreFoundByPointAndBinding) {
  ListFixture f;
  for (int i = 0; i < 5; ++i) AddRow(f.list, QString("song %1").arg(i));
  ASSERT_EQ(f.list->Count(), 5);
  // Local points: the list has no margins of its own in the default look but 1.
  TvxListBoxItem* second = f.list->ItemByPoint(10, 1 + 75);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ItemIndex(), 1);
  EXPECT_EQ(second->Binding("Title"), "song 1");
  EXPECT_EQ(f.list->ItemByPoint(10, 1 + 10)->Binding("title"), "song 0");
  // The last unit of the view, above the bottom margin.
  EXPECT_EQ(f.list->ItemByPoint(10, 158.5f), f.list->ListItems(3));
  EXPECT_EQ(f.list->ItemByPoint(10, 159.5f), nullptr);
  // The rows fill the list's width and stack by their own heights.
  EXPECT_FLOAT_EQ(f.list->ContentHeight(), 250);
  EXPECT_EQ(f.list->ItemByPoint(-1, 30), nullptr);
  // The list box itself takes the mouse: rows and their parts take none here.
  QPointF local;
  EXPECT_EQ(f.scene->ObjectAtPoint(QPointF(50, 20 + 80), &local), f.list);
  EXPECT_NEAR(local.y(), 80, 1e-3);
}

TEST(ListBox, MouseUpHandlerGetsListCoordinatesOfTheRow) {
  ListFixture f;
  for (int i = 0; i < 3; ++i) AddRow(f.list, QString("song %1").arg(i));
  QString clicked;
  f.list->OnMouseUp = [&](TvxObject*, TMouseButton b, TShiftState, float x, float y) {
    if (b != mbLeft) return;
    if (TvxListBoxItem* it = f.list->ItemByPoint(x, y)) clicked = it->Binding("title");
  };
  f.scene->Click(QPointF(100, 20 + 1 + 120));
  EXPECT_EQ(clicked, "song 2");
  clicked.clear();
  f.scene->Click(QPointF(100, 20 + 155));  // below the last row
  EXPECT_TRUE(clicked.isEmpty());
}

TEST(ListBox, SelectionIsOneRowAndFollowsTheMouseWhenTracking) {
  ListFixture f;
  for (int i = 0; i < 3; ++i) AddRow(f.list, QString("r%1").arg(i));
  int changes = 0;
  f.list->OnChange = [&](TvxObject*) { ++changes; };
  f.list->SetItemIndex(0);
  EXPECT_TRUE(f.list->ListItems(0)->IsSelected());
  f.list->ListItems(2)->SetIsSelected(true);
  EXPECT_FALSE(f.list->ListItems(0)->IsSelected());
  EXPECT_EQ(f.list->Selected(), f.list->ListItems(2));
  EXPECT_EQ(changes, 2);

  // Without tracking, moving does not select; a press does.
  f.scene->PointerMove(QPointF(50, 20 + 1 + 60));
  EXPECT_EQ(f.list->ItemIndex(), 2);
  f.list->SetMouseTracking(true);
  f.scene->PointerMove(QPointF(50, 20 + 1 + 65));
  EXPECT_EQ(f.list->ItemIndex(), 1);
  f.scene->PointerMove(QPointF(50, 20 + 1 + 10));
  EXPECT_EQ(f.list->ItemIndex(), 0);

  // Freeing the selected row leaves no selection behind.
  delete f.list->ListItems(0);
  EXPECT_EQ(f.list->Selected(), nullptr);
  EXPECT_EQ(f.list->Count(), 2);
  EXPECT_EQ(f.list->ItemByPoint(10, 1 + 10)->Binding("title"), "r1");
}

TEST(ListBox, WheelScrollBarAndScrollInView) {
  ListFixture f;
  for (int i = 0; i < 20; ++i) AddRow(f.list, QString("r%1").arg(i));
  f.scene->RenderToImage();
  TvxScrollBar* bar = f.list->VScrollBar();
  EXPECT_TRUE(bar->Visible());
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 0);

  f.scene->PointerWheel(QPointF(100, 100), -120);
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 50);  // one tall row per notch
  EXPECT_FLOAT_EQ(bar->Value(), 50);
  EXPECT_EQ(f.list->ItemByPoint(10, 1 + 10)->Binding("title"), "r1");
  f.scene->PointerWheel(QPointF(100, 100), 240);
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 0);  // never above the first row

  f.list->ScrollInView(f.list->ListItems(19));
  const float maxScroll = f.list->ContentHeight() - f.list->ViewHeight();
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), maxScroll);
  EXPECT_EQ(f.list->ItemByPoint(10, f.list->Height() - 3)->Binding("title"), "r19");
  f.list->ScrollInView(f.list->ListItems(2));
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 100);

  // Dragging the thumb to the bottom of its track scrolls to the end.
  f.scene->RenderToImage();
  QRectF thumb = bar->ThumbRect();
  QPointF start = bar->LocalToAbsolute(thumb.center());
  f.scene->PointerDown(start);
  f.scene->PointerMove(start + QPointF(0, 400));
  f.scene->PointerUp(start + QPointF(0, 400));
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), maxScroll);

  f.list->Clear();
  EXPECT_EQ(f.list->Count(), 0);
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 0);
  f.scene->RenderToImage();
  EXPECT_FALSE(bar->Visible());
}

// The result list closes its panel on the list's leave: its own scroll bar must count as
// inside, also while its thumb is dragged out of the list.
TEST(ListBox, ItsScrollBarIsInsideTheListForEnterAndLeave) {
  ListFixture f;
  for (int i = 0; i < 20; ++i) AddRow(f.list, QString("r%1").arg(i));
  f.scene->RenderToImage();
  TvxScrollBar* bar = f.list->VScrollBar();
  ASSERT_TRUE(bar->Visible());
  int enters = 0, leaves = 0;
  f.list->OnMouseEnter = [&](TvxObject*) { ++enters; };
  f.list->OnMouseLeave = [&](TvxObject*) { ++leaves; };
  const QPointF inList(100, 100), outside(150, 5);
  const QPointF onBar = bar->LocalToAbsolute(QPointF(bar->Width() / 2, bar->Height() - 5));
  ASSERT_EQ(f.scene->ObjectAtPoint(onBar), bar);

  f.scene->PointerMove(inList);
  f.scene->PointerMove(onBar);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(leaves, 0);
  EXPECT_TRUE(f.list->IsMouseOver());
  EXPECT_TRUE(bar->IsMouseOver());  // the bar has its own hover look
  f.scene->PointerMove(inList);
  EXPECT_EQ(enters, 1);
  EXPECT_FALSE(bar->IsMouseOver());
  EXPECT_TRUE(f.list->IsMouseOver());
  f.scene->PointerMove(onBar);
  f.scene->PointerMove(outside);  // off the list from its bar
  EXPECT_EQ(leaves, 1);
  EXPECT_FALSE(f.list->IsMouseOver());
  EXPECT_FALSE(bar->IsMouseOver());

  // The thumb dragged out below the list and let go there: one leave, at the release.
  const QPointF thumb = bar->LocalToAbsolute(bar->ThumbRect().center()), below(150, 195);
  f.scene->PointerMove(thumb);
  EXPECT_EQ(enters, 2);
  f.scene->PointerDown(thumb);
  f.scene->PointerMove(below);
  EXPECT_EQ(leaves, 1);
  f.scene->PointerUp(below);
  EXPECT_EQ(leaves, 2);
  EXPECT_GT(f.list->ScrollPosition(), 0);
}

// The default look's margins are there before the first frame: the rows are placed once.
TEST(ListBox, TheStylesMarginsArePlacedBeforeTheFirstFrame) {
  ListFixture f;
  for (int i = 0; i < 3; ++i) AddRow(f.list, QString("r%1").arg(i));
  f.scene->UpdateScene();
  TvxListBoxItem* row = f.list->ListItems(0);
  EXPECT_FLOAT_EQ(row->Width(), 298);  // one unit of margin at either side
  EXPECT_FLOAT_EQ(row->MapRectTo(f.list).left(), 1);
  f.scene->RenderToImage();
  EXPECT_FLOAT_EQ(row->Width(), 298);
}

// A row that notes that it was painted (a row across two bands of a paint is painted in each).
class CountingItem : public TvxListBoxItem {
 public:
  static std::set<const CountingItem*> rows;

 protected:
  void Paint(QPainter& c, const QRectF& r) override {
    rows.insert(this);
    TvxListBoxItem::Paint(c, r);
  }
};
std::set<const CountingItem*> CountingItem::rows;

TEST(ListBox, ALongListPaintsOnlyItsVisibleRows) {
  ListFixture f;
  for (int i = 0; i < 5000; ++i) {
    auto* item = new CountingItem;
    item->SetParent(f.list);
    item->SetText(QString::number(i));
  }
  f.list->SetItemHeight(20);
  CountingItem::rows.clear();
  f.scene->RenderToImage();
  // 160 units of view show 8 rows of 20, a ninth in part at most.
  EXPECT_GT(CountingItem::rows.size(), 0u);
  EXPECT_LE(CountingItem::rows.size(), 10u);
  f.list->SetScrollPosition(20 * 2500);
  CountingItem::rows.clear();
  f.scene->RenderToImage();
  EXPECT_LE(CountingItem::rows.size(), 10u);
  EXPECT_EQ(f.list->ItemByPoint(10, 1 + 5)->Text(), "2500");
}

TEST(ListBox, AButtonInsideARowTakesItsClickAndTheWheelStillScrolls) {
  ListFixture f;
  std::vector<TvxButton*> buttons;
  for (int i = 0; i < 8; ++i) {
    TvxListBoxItem* row = AddRow(f.list, QString("r%1").arg(i));
    auto* del = new TvxBitmapButton;
    del->SetParent(row);
    del->SetAlign(vaRight);
    del->SetSize(20, 20);
    buttons.push_back(del);
  }
  int pressed = -1;
  for (int i = 0; i < 8; ++i) buttons[i]->OnClick = [&pressed, i](TvxObject*) { pressed = i; };
  f.scene->RenderToImage();
  const QPointF onSecond = buttons[1]->LocalToAbsolute(buttons[1]->LocalRect().center());
  EXPECT_EQ(f.scene->ObjectAtPoint(onSecond), buttons[1]);
  f.scene->Click(onSecond);
  EXPECT_EQ(pressed, 1);
  f.scene->PointerWheel(onSecond, -120);
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 50);
  f.scene->RenderToImage();
  // The row now under the same point is the third; its button takes the click.
  f.scene->Click(onSecond);
  EXPECT_EQ(pressed, 2);
}

TEST(StringListBox, TextsAtItemHeightWithTheItemUnderThePoint) {
  SceneFixture f(250, 100);
  auto* list = f.Add<TvxStringListBox>();
  list->SetBounds(0, 0, 250, 100);
  list->SetTextAlign(vgTextAlignNear);
  for (const char* t : {"晴天", "", "七里香", "晴天"}) list->Add(QString::fromUtf8(t));
  EXPECT_EQ(list->Count(), 4);
  EXPECT_FLOAT_EQ(list->ItemHeight(), 19);
  EXPECT_EQ(list->ItemText(2), QString::fromUtf8("七里香"));
  EXPECT_EQ(list->ItemByPoint(20, 1 + 19 * 2 + 5)->Text(), QString::fromUtf8("七里香"));
  EXPECT_EQ(list->ItemByPoint(20, 1 + 19 + 1)->Text(), QString());
  EXPECT_EQ(list->ItemByPoint(20, 1 + 19 * 4 + 1), nullptr);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  list->Add("x");
  EXPECT_EQ(list->Texts(), QStringList{"x"});

  // Texts asked for when their rows show: only those in view (and a margin) are asked.
  std::vector<int> asked;
  list->SetTexts(100000, [&asked](int i) {
    asked.push_back(i);
    return QString("t%1").arg(i);
  });
  EXPECT_EQ(list->Count(), 100000);
  EXPECT_EQ(list->ItemByPoint(20, 1 + 19 * 3 + 5)->Text(), "t3");
  EXPECT_LT(asked.size(), 100u);
  EXPECT_EQ(list->ItemText(99999), "t99999");
  EXPECT_EQ(list->ItemText(100000), QString());
  list->Add("last");
  EXPECT_EQ(list->Count(), 100001);
  EXPECT_EQ(list->ItemText(100000), "last");
  EXPECT_EQ(list->ItemText(5), "t5");
  list->SetTexts(2, [](int i) { return QString::number(i); });
  EXPECT_EQ(list->Texts(), (QStringList{"0", "1"}));
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(list->Texts().isEmpty());
}

}  // namespace
