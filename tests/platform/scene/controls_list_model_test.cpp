// A list box in model mode: a count of entries with items made only for the rows in view,
// reused as it scrolls; the point, wheel, scroll bar, selection, tracking, a button in a row
// and entries coming and going behave as with an item per entry.
#include "SceneFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxScrollBar.h"
#include "platform/scene/controls/TvxStringListBox.h"

#include <gtest/gtest.h>

namespace {

struct ModelFixture : SceneFixture {
  explicit ModelFixture(int count) : SceneFixture(300, 200) {
    for (int i = 0; i < count; ++i) entries.push_back(QString("e%1").arg(i));
    list = Add<TvxListBox>();
    list->SetBounds(0, 20, 300, 160);
    list->SetModel(
        [this] {
          ++made;
          auto* row = new TvxListBoxItem;
          row->SetHeight(50);
          auto* layout = new TvxLayout;
          layout->SetParent(row);
          layout->SetAlign(vaClient);
          auto* text = new TvxText;
          text->SetParent(layout);
          text->SetBindingName("title");
          text->SetAlign(vaClient);
          text->SetHitTest(false);
          auto* del = new TvxBitmapButton;
          del->SetParent(layout);
          del->SetAlign(vaRight);
          del->SetSize(20, 20);
          del->OnClick = [this, row](TvxObject*) { pressed = row->ItemIndex(); };
          return row;
        },
        [this](TvxListBoxItem* item, int i) {
          ++bound;
          item->SetBinding("title", entries[size_t(i)]);
        },
        count);
  }
  // The entry shown at a local point of the list, or "" where no row is.
  QString At(float y) const {
    TvxListBoxItem* item = list->ItemByPoint(10, y);
    return item ? item->Binding("title") : QString();
  }
  void Remove(int at) {
    entries.erase(entries.begin() + at);
    list->ModelRemoved(at);
  }
  void Insert(int at, const QString& text) {
    entries.insert(entries.begin() + at, text);
    list->ModelInserted(at);
  }

  std::vector<QString> entries;
  TvxListBox* list;
  int made = 0, bound = 0, pressed = -1;
};

TEST(ListModel, TenThousandEntriesMakeItemsOnlyForTheRowsInView) {
  ModelFixture f(10000);
  f.scene->RenderToImage();
  EXPECT_EQ(f.list->Count(), 10000);
  EXPECT_FLOAT_EQ(f.list->ContentHeight(), 500000);
  // 160 units show 4 rows in part or whole; a few more are kept at the edge.
  EXPECT_LE(f.list->ItemsMade(), 10);
  EXPECT_EQ(f.made, f.list->ItemsMade());
  EXPECT_EQ(f.At(1 + 10), "e0");
  EXPECT_EQ(f.At(1 + 75), "e1");
  EXPECT_EQ(f.list->ItemByPoint(10, 1 + 75)->ItemIndex(), 1);
  EXPECT_EQ(f.list->ListItems(9000), nullptr) << "no item far out of view";
  EXPECT_EQ(f.list->ListItems(10000), nullptr);

  f.scene->PointerWheel(QPointF(100, 100), -120);
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 50);  // one row a notch
  EXPECT_EQ(f.At(1 + 10), "e1");
  for (int i = 0; i < 100; ++i) f.scene->PointerWheel(QPointF(100, 100), -120);
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 101 * 50);
  EXPECT_EQ(f.At(1 + 10), "e101");
  EXPECT_LE(f.made, 10) << "the items are reused";

  f.list->ScrollIndexInView(9999);
  const float maxScroll = f.list->ContentHeight() - f.list->ViewHeight();
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), maxScroll);
  EXPECT_EQ(f.At(f.list->Height() - 3), "e9999");
  EXPECT_NE(f.list->ListItems(9999), nullptr);
  TvxScrollBar* bar = f.list->VScrollBar();
  f.scene->RenderToImage();
  EXPECT_TRUE(bar->Visible());
  EXPECT_FLOAT_EQ(bar->Value(), maxScroll);

  // The thumb dragged to the top shows the first entries again.
  const QPointF start = bar->LocalToAbsolute(bar->ThumbRect().center());
  f.scene->PointerDown(start);
  f.scene->PointerMove(start - QPointF(0, 400));
  f.scene->PointerUp(start - QPointF(0, 400));
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 0);
  EXPECT_EQ(f.At(1 + 10), "e0");
  EXPECT_LE(f.made, 10);

  // Keys move the selection and keep it in view.
  f.list->SetItemIndex(0);
  f.scene->SetFocused(f.list);
  f.scene->KeyPress(vk::End);
  EXPECT_EQ(f.list->ItemIndex(), 9999);
  EXPECT_EQ(f.At(f.list->Height() - 3), "e9999");
}

TEST(ListModel, TheSelectionIsAnEntryAndShowsOnWhicheverItemHoldsIt) {
  ModelFixture f(1000);
  f.scene->RenderToImage();
  int changes = 0;
  f.list->OnChange = [&](TvxObject*) { ++changes; };
  f.list->SetItemIndex(500);
  EXPECT_EQ(f.list->ItemIndex(), 500);
  EXPECT_EQ(f.list->Selected(), nullptr) << "not in view";
  for (int i = 0; i < f.list->Count(); ++i)
    if (TvxListBoxItem* item = f.list->ListItems(i)) {
      EXPECT_FALSE(item->IsSelected()) << i;
    }
  f.list->ScrollIndexInView(500);
  ASSERT_NE(f.list->Selected(), nullptr);
  EXPECT_TRUE(f.list->Selected()->IsSelected());
  EXPECT_EQ(f.list->Selected()->Binding("title"), "e500");
  // Scrolled away its item shows other entries unselected, and back it is selected again.
  f.list->ScrollIndexInView(0);
  for (int i = 0; i < 10; ++i) {
    if (TvxListBoxItem* item = f.list->ListItems(i)) {
      EXPECT_FALSE(item->IsSelected()) << i;
    }
  }
  f.list->ScrollIndexInView(500);
  EXPECT_TRUE(f.list->ListItems(500)->IsSelected());
  EXPECT_EQ(changes, 1);

  // A press selects the row under it; with tracking moving does.
  f.scene->Click(QPointF(50, 20 + 1 + 10));
  const int top = f.list->ItemByPoint(10, 1 + 10)->ItemIndex();
  EXPECT_EQ(f.list->ItemIndex(), top);
  f.list->SetMouseTracking(true);
  f.scene->PointerMove(QPointF(50, 20 + 1 + 60));
  EXPECT_EQ(f.list->ItemIndex(), top + 1);
  EXPECT_TRUE(f.list->ListItems(top + 1)->IsSelected());
  EXPECT_FALSE(f.list->ListItems(top)->IsSelected());
}

TEST(ListModel, AButtonInAReusedRowActsForTheEntryItShowsNow) {
  ModelFixture f(100);
  f.scene->RenderToImage();
  auto buttonOf = [&](int i) {
    TvxListBoxItem* item = f.list->ListItems(i);
    return item ? AsVisual(item->Children(0)->Children(1)) : nullptr;
  };
  TvxVisualObject* second = buttonOf(1);
  ASSERT_NE(second, nullptr);
  const QPointF onSecond = second->LocalToAbsolute(second->LocalRect().center());
  f.scene->Click(onSecond);
  EXPECT_EQ(f.pressed, 1);
  for (int i = 0; i < 60; ++i) f.scene->PointerWheel(onSecond, -120);
  f.scene->RenderToImage();
  f.scene->Click(onSecond);
  EXPECT_EQ(f.pressed, 61);
  EXPECT_EQ(f.At(1 + 60), "e61");
}

TEST(ListModel, EntriesComingAndGoingKeepTheViewAndTheSelectionOnTheirEntries) {
  ModelFixture f(1000);
  f.list->ScrollIndexInView(500);
  f.scene->RenderToImage();
  const float scroll = f.list->ScrollPosition();
  const QString top = f.At(1 + 10), bottom = f.At(150);
  f.list->SetItemIndex(502);
  // An entry above the view goes: the view stays on the same entries.
  f.Remove(10);
  f.scene->RenderToImage();
  EXPECT_EQ(f.list->Count(), 999);
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), scroll - 50);
  EXPECT_EQ(f.At(1 + 10), top);
  EXPECT_EQ(f.At(150), bottom);
  EXPECT_EQ(f.list->ItemIndex(), 501);
  EXPECT_EQ(f.list->Selected()->Binding("title"), "e502");
  // One comes above it: the same.
  f.Insert(0, "new");
  EXPECT_EQ(f.At(1 + 10), top);
  EXPECT_EQ(f.list->ItemIndex(), 502);
  EXPECT_EQ(f.list->Selected()->Binding("title"), "e502");
  // An entry in view goes: the next ones move up into its place.
  const int first = f.list->ItemByPoint(10, 1 + 10)->ItemIndex();
  const QString next = f.entries[size_t(first + 1)];
  f.Remove(first);
  EXPECT_EQ(f.At(1 + 10), next);
  // The selected entry goes: nothing is selected.
  f.Remove(f.list->ItemIndex());
  EXPECT_EQ(f.list->ItemIndex(), -1);
  EXPECT_EQ(f.list->Selected(), nullptr);
  // A changed entry is written again at once; one out of view is written when it comes.
  const int shown = f.list->ItemByPoint(10, 1 + 10)->ItemIndex();
  f.entries[size_t(shown)] = "changed";
  f.list->ModelChanged(shown);
  EXPECT_EQ(f.At(1 + 10), "changed");
  f.entries[0] = "first";
  f.list->ModelChanged(0);
  f.list->ScrollIndexInView(0);
  EXPECT_EQ(f.At(1 + 10), "first");
  // Appending below the view moves nothing.
  f.Insert(int(f.entries.size()), "last");
  EXPECT_FLOAT_EQ(f.list->ScrollPosition(), 0);
  // No entries: no rows, no bar, the top; the few items are kept for the next entries.
  f.entries.clear();
  f.list->Clear();
  f.scene->RenderToImage();
  EXPECT_EQ(f.list->Count(), 0);
  EXPECT_EQ(f.At(1 + 10), "");
  EXPECT_FALSE(f.list->VScrollBar()->Visible());
  EXPECT_LE(f.list->ItemsMade(), 10);
  f.Insert(0, "again");
  EXPECT_EQ(f.At(1 + 10), "again");
}

TEST(ListModel, AStringListMakesItemsOnlyForItsRowsInView) {
  SceneFixture f(250, 100);
  auto* list = f.Add<TvxStringListBox>();
  list->SetBounds(0, 0, 250, 100);
  QStringList texts;
  for (int i = 0; i < 100000; ++i) texts << QString::number(i);
  list->SetTexts(texts);
  f.scene->RenderToImage();
  EXPECT_EQ(list->Count(), 100000);
  EXPECT_LE(list->ItemsMade(), 12);
  EXPECT_EQ(list->ItemByPoint(20, 1 + 19 * 2 + 5)->Text(), "2");
  list->ScrollIndexInView(99999);
  EXPECT_EQ(list->ItemByPoint(20, 100 - 3)->Text(), "99999");
  EXPECT_EQ(list->ItemText(99999), "99999");
  EXPECT_LE(list->ItemsMade(), 12);
}

}  // namespace
