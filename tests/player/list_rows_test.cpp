// The local list's rows: the row tree and its bindings, the list loaded in the stored order
// with the tip for an empty store, hovering with one delete button, and choosing a row by a
// left click anywhere on it.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

using ListRows = PlayListFixture;

namespace {
// Painted on rows that are not clicked, to see that choosing a row clears every other background.
constexpr TAlphaColor kOrange = 0xFFFFA500;
}

TEST_F(ListRows, ARowHoldsItsElevenPartsWithTheirBindingsAndSettings) {
  TunitMain& w = Open();
  // Empty title and singer, so the row's default wording is checked below.
  w.AddSongItem(*parts::musicListBox(w), 42, "", "", "/music/a b.mp3");
  TvxListBoxItem* row = w.Row(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Tag(), 42);
  EXPECT_EQ(row->TagString(), "/music/a b.mp3");
  EXPECT_EQ(row->Height(), 50);
  EXPECT_EQ(row->Padding().Top, 5);
  EXPECT_TRUE(row->DragDisableHighlight());
  EXPECT_FALSE(row->HitTest());

  // The tree in creation order, depth first: kind, parent number, binding.
  struct Part {
    // Kind of the part: layout, rect, image, text, or anything else for the bitmap button.
    const char* kind;
    // Index into the walked tree, where 0 is the row itself.
    int parent;
    // The part's binding name, or an empty text for a part without one.
    const char* binding;
  } parts[] = {{"layout", 0, ""},  {"rect", 1, "backcolor"}, {"layout", 2, ""},
               {"image", 3, "playState"}, {"layout", 2, ""}, {"layout", 5, ""},
               {"text", 6, "caption"}, {"text", 6, "title"}, {"text", 6, "songer"},
               {"layout", 5, "loubtn"}, {"button", 10, ""}};
  // The row sits at index 0 so the parent numbers index this vector directly.
  std::vector<TvxObject*> tree{row};
  // Depth-first walk over visual children only; animations are children too but are not parts of
  // the row.
  std::function<void(TvxObject*)> walk = [&](TvxObject* o) {
    for (TvxObject* c : o->ChildList())
      if (AsVisual(c) && !c->IsAnimation()) {
        tree.push_back(c);
        walk(c);
      }
  };
  walk(row);
  // The row plus its eleven parts.
  ASSERT_EQ(tree.size(), 12u);
  for (int i = 1; i <= 11; ++i) {
    const Part& p = parts[i - 1];
    TvxObject* o = tree[size_t(i)];
    const std::string kind = p.kind;
    // Each kind name picks the cast that must succeed; any other name means the bitmap button.
    const bool ok = kind == "layout"   ? dynamic_cast<TvxLayout*>(o) != nullptr
                    : kind == "rect"   ? dynamic_cast<TvxRectangle*>(o) != nullptr
                    : kind == "image"  ? dynamic_cast<TvxImage*>(o) != nullptr
                    : kind == "text"   ? dynamic_cast<TvxText*>(o) != nullptr
                                       : dynamic_cast<TvxBitmapButton*>(o) != nullptr;
    EXPECT_TRUE(ok) << i;
    EXPECT_EQ(o->Parent(), tree[size_t(p.parent)]) << i;
    EXPECT_EQ(o->BindingName(), p.binding) << i;
  }

  auto* back = row->FindBinding<TvxRectangle>("backcolor");
  // A zero colour leaves the row's background unpainted until it is marked.
  EXPECT_EQ(back->Fill().Color(), 0u);
  EXPECT_EQ(back->Stroke().Color(), 0u);
  EXPECT_FALSE(back->HitTest());
  // tree[3] is the layout holding the play-state image, the mark's column.
  auto* markColumn = AsVisual(tree[3]);
  EXPECT_EQ(markColumn->Width(), 25);
  EXPECT_EQ(markColumn->Align(), vaLeft);
  EXPECT_EQ(markColumn->Padding().Left, 5);
  EXPECT_EQ(markColumn->Padding().Right, 3);
  auto* state = row->FindBinding<TvxImage>("playState");
  EXPECT_EQ(state->Tag(), 0);
  EXPECT_EQ(state->Align(), vaClient);
  EXPECT_FALSE(state->HitTest()) << "a press on the mark reaches the list";
  // tree[6] is the text column holding caption, title and singer.
  EXPECT_EQ(AsVisual(tree[6])->Width(), 356);

  // Empty title and singer get the list's own wording; the caption is found as "Caption".
  auto* caption = row->FindBinding<TvxText>("Caption");
  ASSERT_NE(caption, nullptr);
  // The binding is found under either spelling and gives the same object.
  EXPECT_EQ(caption, row->FindBinding<TvxText>("caption"));
  // The caption joins title and singer with " - ", each falling back to the list's wording when
  // empty.
  EXPECT_EQ(caption->Text(), "未知歌曲 - 未知歌手");
  EXPECT_EQ(caption->Hint(), caption->Text());
  EXPECT_TRUE(caption->ShowHint());
  EXPECT_FALSE(caption->Visible());
  // The caption's tag text holds the title alone.
  EXPECT_EQ(caption->TagString(), "未知歌曲");
  auto* title = row->FindBinding<TvxText>("title");
  EXPECT_EQ(title->Text(), "未知歌曲");
  EXPECT_EQ(title->Height(), 30);
  EXPECT_EQ(title->Align(), vaTop);
  EXPECT_EQ(title->Font().Size, 15);
  EXPECT_EQ(title->Font().Style, vgFontBold);
  auto* singer = row->FindBinding<TvxText>("songer");
  EXPECT_EQ(singer->Text(), "未知歌手");
  EXPECT_EQ(singer->Align(), vaClient);
  for (TvxText* t : {caption, title, singer}) {
    EXPECT_EQ(t->Fill().Color(), 0xFFFFFFFFu);
    EXPECT_EQ(t->HorzTextAlign(), vgTextAlignNear);
    EXPECT_EQ(t->VertTextAlign(), vgTextAlignCenter);
    EXPECT_FALSE(t->WordWrap());
    EXPECT_FALSE(t->HitTest());
  }
  auto* lou = row->FindBinding<TvxLayout>("loubtn");
  EXPECT_FALSE(lou->Visible());
  EXPECT_EQ(lou->Align(), vaClient);
  // tree[11] is the delete button inside the hidden "loubtn" layout.
  auto* del = dynamic_cast<TvxBitmapButton*>(tree[11]);
  EXPECT_EQ(del->Width(), 20);
  EXPECT_EQ(del->Height(), 20);
  EXPECT_EQ(del->Align(), vaRight);
  EXPECT_EQ(del->Resource(), "btnStyleBlack");
  EXPECT_EQ(del->Hint(), "删除歌曲");
  EXPECT_TRUE(del->ShowHint());
  EXPECT_EQ(del->Bitmap(), w.BitmapList().Bitmap(16));
  EXPECT_TRUE(bool(del->OnClick));

  // Texts of blanks are kept as they are.
  w.AddSongItem(*parts::musicListBox(w), 43, " ", "  ", "http://host/s.mp3");
  // The join applies to the texts as given: " " + " - " + "  " gives "  -   ".
  EXPECT_EQ(w.Row(1)->Binding("Caption"), "  -   ");
}

TEST_F(ListRows, TheListLoadsInTheStoredOrderAndOnlineSongsPlayTheirAddress) {
  TSongList songs;
  const struct {
    const char* title;
    const char* singer;
    int64_t added;
    const char* path;
    const char* url;
  } rows[] = {{"Late", "C", 2603091405, "/m/late.mp3", ""},
              {"Early", "A", 2201010000, "/m/early.mp3", ""},
              {"Online", "B", 2501010000, "", "http://host/online.mp3"}};
  for (const auto& r : rows) {
    auto s = std::make_unique<TTSL>();
    s->s_title = r.title;
    s->s_singer = r.singer;
    s->s_addtime = r.added;
    s->s_path = r.path;
    s->s_url = r.url;
    songs.push_back(std::move(s));
  }
  InsertSongs(songs);
  for (int32_t sort : {soAddTimeAsc, soSingerDesc}) {
    TTSC* c = LoadConfig();
    c->sort = sort;
    SaveConfig(c);
    // Each sort is saved and then loaded by a fresh window, so the order comes from the store.
    window.reset();
    TunitMain& w = Open();
    ASSERT_EQ(Rows(), 3);
    const QStringList expected = sort == soAddTimeAsc ? QStringList{"Early", "Online", "Late"}
                                                      : QStringList{"Late", "Online", "Early"};
    QStringList titles;
    for (int i = 0; i < Rows(); ++i) titles << TitleOf(i);
    EXPECT_EQ(titles, expected) << sort;
    // The online song has no path, so its row's tag text is its address.
    EXPECT_EQ(w.Row(titles.indexOf("Online"))->TagString(), "http://host/online.mp3");
    EXPECT_FALSE(parts::imgTip(w)->Visible());
    ExpectTagsStored();
  }
}

TEST_F(ListRows, AnEmptyStoreShowsTheTipAndNoRows) {
  TunitMain& w = Open();
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(parts::imgTip(w)->Visible());
  Shot("list-empty");
}

TEST_F(ListRows, HoveringLeavesOneDeleteButtonOnTheHoveredRowAndSelectsIt) {
  // Four one-second tones, so a row exists under each pointer position.
  TunitMain& w = OpenWith(Tones(4, 1), 1001);
  w.Scene()->UpdateScene();
  auto visibleButtons = [&] {
    std::vector<int> out;
    for (int i = 0; i < Rows(); ++i)
      if (w.Row(i)->FindBinding("loubtn")->Visible()) out.push_back(i);
    return out;
  };
  // The order repeats a row and returns to the first, so moving onto the same row or back still
  // leaves one button.
  for (int i : {0, 2, 1, 3, 3, 0}) {
    w.Scene()->PointerMove(At(w.Row(i)));
    EXPECT_EQ(visibleButtons(), std::vector<int>{i});
    EXPECT_EQ(parts::musicListBox(w)->ItemIndex(), i);
    EXPECT_EQ(parts::musicListBox(w)->Cursor(), crHandPoint);
  }
  // Below the last row: the default cursor, and the last button stays.
  const QPointF below = At(w.Row(3)) + QPointF(0, 60);
  w.Scene()->PointerMove(below);
  EXPECT_EQ(parts::musicListBox(w)->Cursor(), crDefault);
  // The button of the last hovered row, row 0, stays visible.
  EXPECT_EQ(visibleButtons(), std::vector<int>{0});
  Shot("list-hover");
}

TEST_F(ListRows, ALeftClickAnywhereOnARowSwitchesPagesAndPlaysIt) {
  UseServer();
  // The left edge (the mark's column), the middle and the right part of the row.
  for (float dx : {-250.f, 0.f, 200.f}) {
    // Clearing the events makes each offset's count start from nothing.
    events.clear();
    TunitMain& w = OpenWith(Tones(3, 30), 1001, 0);
    w.Scene()->UpdateScene();
    for (int i : {0, 2})
      w.Row(i)->FindBinding<TvxRectangle>("backcolor")->Fill().SetColor(kOrange);
    const size_t before = Count("event 1002");
    // The pointer moves first so the row is hovered before the click, as with a real pointer.
    w.Scene()->PointerMove(At(w.Row(1)) + QPointF(dx, 0));
    w.Scene()->Click(At(w.Row(1)) + QPointF(dx, 0));
    EXPECT_EQ(CurConfig->now_psi, 1) << dx;
    EXPECT_TRUE(parts::RectanglePlay(w)->Visible());
    EXPECT_FALSE(parts::RectangleList(w)->Visible());
    EXPECT_FALSE(parts::LayoutTopcenterList(w)->Visible());
    EXPECT_TRUE(parts::btnReturn(w)->Visible());
    EXPECT_TRUE(parts::musicListBox(w)->Enabled()) << "taken input again";
    EXPECT_TRUE(parts::RectanglePlay(w)->Enabled());
    // The background painted by hand is cleared, not only the previous mark.
    EXPECT_EQ(Back(0), 0u) << "orange cleared";
    EXPECT_EQ(Back(2), 0u);
    EXPECT_EQ(Back(1), 0xFF808080u);
    ASSERT_TRUE(WaitPlaying(before));
    EXPECT_EQ(PlayerEngine->CurSong(), w.Row(1)->TagString());
    // The window and the list are cleared so the next offset starts with three fresh rows.
    window.reset();
    ClearSongList();
  }
  // Each of the three clicks is reported to the server with the list's name in the body.
  ASSERT_TRUE(WaitFor([&] {
    size_t n = 0;
    for (const auto& r : server.Requests()) n += r.body.find("musicListBox") != std::string::npos;
    return n == 3;
  }));
}

TEST_F(ListRows, ARightClickOrAClickBelowTheRowsDoesNothing) {
  UseServer();
  TunitMain& w = OpenWith(Tones(2, 30), 1001, 0);
  w.Scene()->UpdateScene();
  w.Scene()->Click(At(w.Row(1)), mbRight);
  // Row 1 is the last of two rows, so 80 below its centre is past every row.
  w.Scene()->Click(At(w.Row(1)) + QPointF(0, 80));
  Run(0.5);
  EXPECT_TRUE(parts::RectangleList(w)->Visible());
  EXPECT_FALSE(parts::RectanglePlay(w)->Visible());
  EXPECT_EQ(CurConfig->now_psi, 0);
  // Settling lets a late play event arrive before the count is checked.
  Settle(300);
  EXPECT_EQ(Count("event 1002"), 0u);
  for (const auto& r : server.Requests()) EXPECT_EQ(r.body.find("musicListBox"), std::string::npos);
}

TEST_F(ListRows, ClickingThePlayingRowAgainLetsItsSongGoOn) {
  TunitMain& w = OpenWith(Tones(2, 30), 1001, 1);
  w.Scene()->UpdateScene();
  const size_t before = Count("event 1002");
  w.Scene()->Click(At(w.Row(1)));
  ASSERT_TRUE(WaitPlaying(before));
  // Waiting until the progress moves makes sure the song is under way before leaving the page.
  ASSERT_TRUE(WaitFor([&] { return parts::musicProgress(w)->Value() > 0; }));
  w.btnReturnClick(nullptr);
  Run(1);
  ASSERT_TRUE(parts::RectangleList(w)->Visible());
  w.Scene()->UpdateScene();
  // Clicking the row that is playing must not start it again, so the play-event count stays the
  // same.
  const size_t playing = Count("event 1002");
  w.Scene()->Click(At(w.Row(1)));
  EXPECT_TRUE(parts::RectanglePlay(w)->Visible());
  Settle(300);
  EXPECT_EQ(Count("event 1002"), playing);
  EXPECT_EQ(PlayerEngine->CurSong(), w.Row(1)->TagString());
}
