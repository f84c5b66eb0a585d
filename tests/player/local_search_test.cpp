// The local search: the box slides in and out, a search runs when a key release leaves a
// text of a new length (in UTF-16 units), the hits' titles fill the panel, and picking one
// marks the first row with that title on the list page and resets the box.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxStringListBox.h"

namespace {
constexpr TAlphaColor kOrange = 0xFFFFA500;
const QString kPrompt = QStringLiteral("输入本地歌曲信息");
}  // namespace

class LocalSearch : public PlayListFixture {
 protected:
  // Songs whose singers and albums hold none of the letters typed.
  TunitMain& OpenSongs(const QStringList& titles) {
    TSongList songs;
    for (int i = 0; i < titles.size(); ++i) {
      auto s = std::make_unique<TTSL>();
      s->s_title = titles[i];
      s->s_singer = QString("Q%1").arg(i);
      s->s_path = Tone(QString("s%1.wav").arg(i), 30);
      s->s_addtime = 2601010000 + i;
      songs.push_back(std::move(s));
    }
    InsertSongs(songs);
    TunitMain& w = Open();
    CountEvents(w);
    return w;
  }
  // Slides the box in and clicks it (which selects all of its text).
  void OpenBox() {
    Click(parts::btnLocalSearch(*window));
    Run(0.8);
    ASSERT_EQ(parts::hudtextSearch(*window)->Position().X, 0);
    window->Scene()->UpdateScene();
    Click(parts::hudtextSearch(*window));
    ASSERT_EQ(window->Scene()->Focused(), parts::hudtextSearch(*window));
  }
  void Type(QChar c) {
    window->Scene()->KeyPress(uint16_t(c.toUpper().unicode()), c);
    window->Scene()->KeyRelease(uint16_t(c.toUpper().unicode()), c);
  }
  void Key(uint16_t key) {
    window->Scene()->KeyPress(key);
    window->Scene()->KeyRelease(key);
  }
  QStringList Hits() const { return parts::StringListBoxSearch(*window)->Texts(); }
  void Pick(int i) {
    window->Scene()->UpdateScene();
    TvxListBoxItem* item = parts::StringListBoxSearch(*window)->ListItems(i);
    ASSERT_NE(item, nullptr);
    Click(item);
  }
  // The hits of keyword put into the box.
  QStringList Search(TunitMain& w, const QString& keyword) {
    parts::hudtextSearch(w)->SetText(keyword);
    parts::hudtextSearch(w)->SetTag(0);
    uint16_t key = 0;
    QChar ch;
    w.hudtextSearchKeyUp(parts::hudtextSearch(w), key, ch, 0);
    return Hits();
  }
  static QStringList StoreHits(const QString& keyword) {
    QStringList titles;
    for (const auto& s : SearchSongs(keyword)) titles << s->s_title;
    return titles;
  }
  TAlphaColor Back(int i) {
    return window->Row(i)->FindBinding<TvxRectangle>("backcolor")->Fill().Color();
  }
};

TEST_F(LocalSearch, TheButtonSlidesTheBoxInAndOut) {
  TunitMain& w = Open();
  EXPECT_EQ(parts::hudtextSearch(w)->Position().X, 107);
  Click(parts::btnLocalSearch(w));
  Run(0.8);
  EXPECT_EQ(parts::hudtextSearch(w)->Position().X, 0);
  Click(parts::btnLocalSearch(w));
  Run(0.2);
  // A click while it moves sends it out again.
  Click(parts::btnLocalSearch(w));
  Run(0.8);
  EXPECT_EQ(parts::hudtextSearch(w)->Position().X, 107);
  EXPECT_FALSE(parts::RectangleSearch(w)->Visible());
}

TEST_F(LocalSearch, OnlyAKeyReleaseThatChangesTheLengthSearches) {
  TunitMain& w = OpenSongs({"xa1", "xab2", "xac3", "other", "x'q"});
  OpenBox();
  EXPECT_EQ(parts::hudtextSearch(w)->SelText(), kPrompt);
  // A key that leaves the prompt as it is: eight units, Tag 8, no search.
  Key(vk::Shift);
  EXPECT_FALSE(parts::RectangleSearch(w)->Visible());
  EXPECT_EQ(parts::hudtextSearch(w)->Tag(), 8);
  Type('a');
  EXPECT_EQ(parts::hudtextSearch(w)->Text(), "a");
  EXPECT_TRUE(parts::RectangleSearch(w)->Visible());
  EXPECT_TRUE(parts::StringListBoxSearch(w)->HitTest());
  EXPECT_EQ(Hits(), QStringList({"xa1", "xab2", "xac3"}));
  Type('b');
  EXPECT_EQ(parts::hudtextSearch(w)->Text(), "ab");
  EXPECT_EQ(Hits(), QStringList({"xab2"}));
  // c typed over the selected b: the length stays 2, so "ac" is not searched.
  parts::hudtextSearch(w)->SetSelection(1, 1);
  Type('c');
  EXPECT_EQ(parts::hudtextSearch(w)->Text(), "ac");
  EXPECT_EQ(Hits(), QStringList({"xab2"}));
  EXPECT_EQ(parts::hudtextSearch(w)->Tag(), 2);
  // Emptying the box searches nothing and leaves the panel.
  parts::hudtextSearch(w)->SelectAll();
  Key(vk::Back);
  EXPECT_EQ(parts::hudtextSearch(w)->Text(), "");
  EXPECT_EQ(parts::hudtextSearch(w)->Tag(), 0);
  EXPECT_TRUE(parts::RectangleSearch(w)->Visible());
  EXPECT_EQ(Hits(), QStringList({"xab2"}));
  // A quote is searched as a character; a character outside the BMP counts two units.
  Type('\'');
  EXPECT_EQ(Hits(), QStringList({"x'q"}));
  parts::hudtextSearch(w)->SetText(QString::fromUtf16(u"\U0001F3B5"));
  uint16_t key = 0;
  QChar ch;
  w.hudtextSearchKeyUp(parts::hudtextSearch(w), key, ch, 0);
  EXPECT_EQ(parts::hudtextSearch(w)->Tag(), 2);
  EXPECT_TRUE(Hits().isEmpty());
  Shot("local-search");
}

TEST_F(LocalSearch, PickingAHitMarksTheFirstRowWithItsTitleAndResetsTheBox) {
  UseServer();
  TunitMain& w = OpenSongs({"one", "same", "two", "same", ""});
  OpenBox();
  Type('s');
  ASSERT_EQ(Hits(), QStringList({"same", "same"}));
  Pick(1);
  EXPECT_EQ(Back(1), kOrange);
  EXPECT_EQ(Back(3), 0u) << "only the first of the same title";
  EXPECT_EQ(parts::musicListBox(w)->ItemIndex(), 1);
  EXPECT_EQ(parts::hudtextSearch(w)->Text(), kPrompt);
  EXPECT_EQ(parts::hudtextSearch(w)->Tag(), 8);
  EXPECT_FALSE(parts::RectangleSearch(w)->Visible());
  EXPECT_FALSE(parts::StringListBoxSearch(w)->HitTest());
  Run(0.8);
  EXPECT_EQ(parts::hudtextSearch(w)->Position().X, 107);
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& r : server.Requests())
      if (r.body.find("StringListBoxSearch") != std::string::npos) return true;
    return false;
  }));
  // A click on a row clears the orange mark.
  w.Scene()->UpdateScene();
  w.Scene()->Click(At(w.Row(2)));
  EXPECT_EQ(Back(1), 0u);
}

TEST_F(LocalSearch, PickingFromTheNowPlayingPageReturnsToTheListFirst) {
  TunitMain& w = OpenSongs({"alpha", "beta", "gamma"});
  w.Scene()->UpdateScene();
  w.Scene()->Click(At(w.Row(0)));
  ASSERT_TRUE(parts::RectanglePlay(w)->Visible());
  OpenBox();
  Type('g');
  ASSERT_EQ(Hits(), QStringList({"gamma"}));
  Pick(0);
  Run(1);
  EXPECT_TRUE(parts::RectangleList(w)->Visible());
  EXPECT_FALSE(parts::RectanglePlay(w)->Visible());
  EXPECT_EQ(Back(2), kOrange);
}

TEST_F(LocalSearch, AHitWithoutARowMarksNothingAndLeavingThePanelHidesIt) {
  // The song to delete is the last row, below the result panel.
  TunitMain& w = OpenSongs({"", "kept", "tall", "gone"});
  OpenBox();
  Type('o');
  ASSERT_EQ(Hits(), QStringList({"gone"}));
  // The song was deleted after the search: its hit marks nothing, and the panel stays.
  DeleteRow(3);
  ASSERT_TRUE(parts::RectangleSearch(w)->Visible());
  Pick(0);
  EXPECT_TRUE(parts::RectangleSearch(w)->Visible());
  for (int i = 0; i < Rows(); ++i) EXPECT_EQ(Back(i), 0u);
  // An empty title shows as "未知歌曲" in the list, so its hit marks nothing either.
  parts::hudtextSearch(w)->SetText("Q0");
  uint16_t key = 0;
  QChar ch;
  w.hudtextSearchKeyUp(parts::hudtextSearch(w), key, ch, 0);
  ASSERT_EQ(Hits(), QStringList({""}));
  Pick(0);
  EXPECT_EQ(Back(0), 0u);
  w.StringListBoxSearchMouseLeave(parts::StringListBoxSearch(w));
  EXPECT_FALSE(parts::RectangleSearch(w)->Visible());
  EXPECT_FALSE(parts::StringListBoxSearch(w)->HitTest());
  EXPECT_EQ(Hits(), QStringList({""})) << "the results stay until the next search";
}

TEST_F(LocalSearch, APickedRowScrolledOutAndBackShowsItsHighlightSelectionAndTheMark) {
  QStringList titles;
  for (int i = 0; i < 40; ++i) titles << QString("t%1").arg(i);
  titles[20] = "zz";
  TunitMain& w = OpenSongs(titles);
  ticksOn = false;  // the mark stays the mark, not the spectrum
  Choose(22);
  w.btnReturnClick(nullptr);
  Run(1);
  OpenBox();
  Type('z');
  ASSERT_EQ(Hits(), QStringList({"zz"}));
  Pick(0);
  ASSERT_NE(w.Row(20), nullptr) << "scrolled into view";
  const auto expectRows = [&] {
    EXPECT_EQ(Back(20), kOrange);
    EXPECT_TRUE(w.Row(20)->IsSelected());
    EXPECT_TRUE(State(20)->Bitmap().isNull());
    EXPECT_EQ(Back(22), 0xFF808080u);
    EXPECT_EQ(State(22)->Bitmap(), w.BitmapList().Bitmap(19));
    EXPECT_FALSE(w.Row(22)->IsSelected());
    EXPECT_EQ(Back(21), 0u);
    EXPECT_EQ(parts::musicListBox(w)->ItemIndex(), 20);
  };
  expectRows();
  w.Scene()->UpdateScene();
  const QPointF inList = At(parts::musicListBox(w)) + QPointF(0, 0);
  for (int i = 0; i < 15; ++i) w.Scene()->PointerWheel(inList, -120);
  EXPECT_EQ(w.Row(20), nullptr);
  EXPECT_EQ(w.Row(22), nullptr);
  for (int i = 0; i < 15; ++i) w.Scene()->PointerWheel(inList, 120);
  ASSERT_NE(w.Row(20), nullptr);
  ASSERT_NE(w.Row(22), nullptr);
  expectRows();
  EXPECT_LE(parts::musicListBox(w)->ItemsMade(), 14);
}

// The hits are the store's answer: its records in the order of their ids, each once, also
// after songs were added, one of them a caption already listed (stored, but given no row),
// and after a delete.
TEST_F(LocalSearch, HitsAreTheStoresOwnAnswerAfterAddingAndDeleting) {
  TunitMain& w = OpenSongs({"sb", "sa", "other", "sc"});
  const QStringList keywords = {"s", "S_", "%a", "q1", "new", "x"};
  for (const QString& k : keywords) EXPECT_EQ(Search(w, k), StoreHits(k)) << k.toStdString();
  AddFiles({TaggedTone("new.wav", 0.5, "snew", "Q9", "x"),
            TaggedTone("again.wav", 0.5, "sa", "Q1", "other album")});
  ASSERT_EQ(Rows(), 5);
  ASSERT_TRUE(WaitBatches());
  for (const QString& k : keywords) EXPECT_EQ(Search(w, k), StoreHits(k)) << k.toStdString();
  EXPECT_EQ(Search(w, "sa"), QStringList({"sa", "sa"})) << "the record without a row";
  // The hits lie over the rows' buttons until the pointer leaves them.
  window->Scene()->PointerMove(At(parts::StringListBoxSearch(w)));
  DeleteRow(0);
  ASSERT_EQ(Rows(), 4);
  EXPECT_FALSE(parts::RectangleSearch(w)->Visible());
  for (const QString& k : keywords) EXPECT_EQ(Search(w, k), StoreHits(k)) << k.toStdString();
}

// Without a record outside the list, the list answers: the same as the store's answer, in
// the order of the ids whatever the rows' order.
TEST_F(LocalSearch, HitsOfTheListAreTheStoresAnswerInTheOrderOfIds) {
  TTSC* c = LoadConfig();
  c->sort = soSingerDesc;
  SaveConfig(c);
  TunitMain& w = OpenSongs({"sb", "sa", "other", "sc", "Sd", "夜曲 s"});
  ASSERT_EQ(TitleOf(0), "夜曲 s") << "Q5 sorts first";
  AddFiles({TaggedTone("new.wav", 0.5, "snew", "Q9", "x")});
  ASSERT_TRUE(WaitBatches());
  for (const char* keyword : {"s", "S_", "%a", "q1", "new", "x", "夜", "_"}) {
    const QString k = QString::fromUtf8(keyword);
    EXPECT_EQ(Search(w, k), StoreHits(k)) << keyword;
  }
}
