// A picture of every page, written to the build folder for people to look at, with checks
// that each page really shows its own content.
#include "PlayerFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxMessagePopup.h"

#include <QTimer>

namespace {

// Stores n songs. Rows whose index is a multiple of 3 get the title "Song n" and the others a
// Chinese title; only odd indices get a singer. The pictured list therefore mixes both kinds of
// title and empty singers.
void StoreSongs(int n) {
  TSongList songs;
  for (int i = 0; i < n; ++i) {
    auto s = std::make_unique<TTSL>();
    s->s_title = i % 3 ? QStringLiteral("晴天 %1").arg(i + 1) : QStringLiteral("Song %1").arg(i + 1);
    s->s_singer = i % 2 ? QStringLiteral("周杰伦") : QString();
    s->s_artist = QStringLiteral("叶惠美");
    s->s_path = QStringLiteral("/music/%1.mp3").arg(i + 1);
    s->s_addtime = 2612150000 + i;
    songs.push_back(std::move(s));
  }
  InsertSongs(songs);
}

// How many pixels of two pictures differ clearly.
int Differing(const QImage& a, const QImage& b) {
  // Samples every second pixel in each direction and counts those whose grey levels differ by more
  // than 40. Each sampled point must exist in b as well as in a.
  int n = 0;
  for (int y = 0; y < a.height(); y += 2)
    for (int x = 0; x < a.width(); x += 2)
      if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40) ++n;
  return n;
}

}  // namespace

using PagePictures = PlayerFixture;

TEST_F(PagePictures, EveryPageIsDrawn) {
  TunitMain& w0 = Open();
  const QImage emptyList = Shot("list-empty");
  EXPECT_TRUE(parts::imgTip(w0)->Visible());
  // Closing the window makes the next Open start a new one over the songs stored below.
  window.reset();

  StoreSongs(8);
  TunitMain& w = Open();
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  const QImage list = Shot("list-rows");
  EXPECT_GT(Differing(emptyList, list), 500);

  // Shows the play page by setting visibility and opacity directly, with a singer and title filled
  // in.
  parts::RectangleList(w)->SetVisible(false);
  parts::RectanglePlay(w)->SetVisible(true);
  parts::RectanglePlay(w)->SetOpacity(1);
  parts::btnReturn(w)->SetVisible(true);
  parts::btnReturn(w)->SetOpacity(1);
  parts::LayoutTopcenterList(w)->SetVisible(false);
  parts::vxtxtSinger(w)->SetText(QStringLiteral("周杰伦"));
  parts::vxtxtSongName(w)->SetText(QStringLiteral("晴天"));
  w.ShowDisc();
  const QImage playing = Shot("now-playing");
  EXPECT_GT(Differing(list, playing), 500);

  w.btnReturnClick(nullptr);
  Run(0.8);
  w.btnSearchClick(nullptr);
  const QImage online = Shot("online");
  EXPECT_GT(Differing(list, online), 500);

  w.btnSetClick(nullptr);
  Run(0.5);
  const QImage settings = Shot("settings");
  EXPECT_GT(Differing(online, settings), 500);
  w.btnOKClick(nullptr);
  Run(0.5);

  // The pop-ups: pictured while open, then closed by their cancel buttons.
  QImage deletePop, suggest;
  parts::labelDel(w)->SetText(QStringLiteral("确定要删除这首歌曲吗？"));
  // ShowModal does not return until the pop-up closes, so the picture and the close run from a
  // zero-delay timer inside its loop. The mrNo passed to Close is what ShowModal then returns.
  QTimer::singleShot(0, [&] {
    Run(0.6);
    deletePop = Shot("popup-delete");
    parts::MsgPop(w)->Close(mrNo);
  });
  EXPECT_EQ(parts::MsgPop(w)->ShowModal(), mrNo);
  QTimer::singleShot(0, [&] {
    Run(0.6);
    suggest = Shot("popup-suggest");
    parts::suggestPop(w)->Close(mrNo);
  });
  EXPECT_EQ(parts::suggestPop(w)->ShowModal(), mrNo);
  EXPECT_GT(Differing(online, deletePop), 500);
  EXPECT_GT(Differing(deletePop, suggest), 200);
}
