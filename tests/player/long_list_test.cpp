// A long play list: rows exist only for what is in view, and scrolling, clicking and
// deleting reach the songs a user sees.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include "platform/scene/TdxScene.h"
#include "platform/scene/controls/TvxScrollBar.h"

class LongList : public PlayListFixture {
 protected:
  // Songs "Song<i>" whose files are not there.
  static std::vector<Song> MissingSongs(int n) {
    std::vector<Song> out;
    for (int i = 0; i < n; ++i)
      out.push_back({QStringLiteral("Song%1").arg(i), QStringLiteral("Singer"),
                     QStringLiteral("/nowhere/song%1.wav").arg(i)});
    return out;
  }
};

TEST_F(LongList, TheLastOfTenThousandRowsScrolledToAndClickedPlaysTheLastSong) {
  const QString tone = Tone("last.wav", 30);
  // Stored in one statement: songs 0 .. 9998 whose files are not there, the last a tone.
  Sql("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,s_addtime,s_npt) "
      "with recursive c(i) as (select 0 union all select i + 1 from c where i < 9998) "
      "select 'Song' || i, '/nowhere/song' || i || '.wav', '', 'Singer', '', 0, i, 0 from c");
  Sql(("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,s_addtime,s_npt) "
       "values('Song9999','" + tone.toStdString() + "','','Singer','',0,9999,0)").c_str());
  TunitMain& w = OpenWith({}, 1001, 0);
  w.Scene()->UpdateScene();
  ASSERT_EQ(Rows(), 10000);
  EXPECT_LE(parts::musicListBox(w)->ItemsMade(), 14);
  // The scroll bar's thumb dragged to the bottom.
  TvxScrollBar* bar = parts::musicListBox(w)->VScrollBar();
  ASSERT_TRUE(bar->Visible());
  const QPointF offset = At(bar) - bar->LocalToAbsolute(bar->LocalRect().center());
  const QPointF thumb = bar->LocalToAbsolute(bar->ThumbRect().center()) + offset;
  w.Scene()->PointerMove(thumb);
  w.Scene()->PointerDown(thumb);
  w.Scene()->PointerMove(thumb + QPointF(0, 400));
  w.Scene()->PointerUp(thumb + QPointF(0, 400));
  w.Scene()->UpdateScene();
  EXPECT_FLOAT_EQ(parts::musicListBox(w)->ScrollPosition(),
                  parts::musicListBox(w)->ContentHeight() - parts::musicListBox(w)->ViewHeight());
  TvxListBoxItem* last = w.Row(9999);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Binding("title"), "Song9999");
  EXPECT_EQ(w.Row(0), nullptr);
  EXPECT_LE(parts::musicListBox(w)->ItemsMade(), 14);

  const size_t before = Count("event 1002");
  w.Scene()->PointerMove(At(last));
  w.Scene()->Click(At(last));
  EXPECT_EQ(CurConfig->now_psi, 9999);
  ASSERT_TRUE(WaitPlaying(before));
  EXPECT_EQ(PlayerEngine->CurSong(), tone);
  EXPECT_EQ(parts::vxtxtSongName(w)->Text(), "Song9999");
}

TEST_F(LongList, DeletingARowAboveTheViewKeepsTheViewOnTheSameSongs) {
  TunitMain& w = OpenWith(MissingSongs(40), 1001, 30);
  w.Scene()->UpdateScene();
  // Row 2's delete button shows on hovering it; the list then scrolls on by the wheel.
  w.Scene()->PointerMove(At(w.Row(2)));
  ASSERT_TRUE(w.Song(2)->deleteShown);
  for (int i = 0; i < 10; ++i) w.Scene()->PointerWheel(At(parts::musicListBox(w)), -120);
  w.Scene()->UpdateScene();
  ASSERT_EQ(w.Row(2), nullptr);
  const auto shown = [&] {
    QStringList out;
    for (float y : {5.f, 100.f, 200.f, 265.f})
      if (TvxListBoxItem* row = parts::musicListBox(w)->ItemByPoint(20, y))
        out << row->Binding("title");
    return out;
  };
  const QStringList before = shown();
  ASSERT_EQ(before.size(), 4);
  const float scroll = parts::musicListBox(w)->ScrollPosition();
  AnswerYes();
  w.NDeleteClick(nullptr);  // the shown button's click, its row out of view
  ASSERT_EQ(Rows(), 39);
  EXPECT_EQ(TitleOf(2), "Song3");
  w.Scene()->UpdateScene();
  EXPECT_EQ(shown(), before);
  EXPECT_FLOAT_EQ(parts::musicListBox(w)->ScrollPosition(), scroll - 50);
  EXPECT_EQ(CurConfig->now_psi, 29) << "the current song is the same";
}
