// The form's art: what the first page shows is drawn on a worker while the form is built and
// the rest once the window is painted, the same pictures as drawn at once; a background chosen
// later shows its own art.
#include "PlayerFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxRectangle.h"

namespace {

QImage Background(int n) { return TunitMain::ArtImage(QStringLiteral("bg%1").arg(n), QSize(520, 315)); }

// The form's pictures of the pages and pop-ups the first page does not show, with their art.
struct Later {
  std::string part;
  std::function<TvxImage*(const TunitMain&)> image;
  QImage art;
};

std::vector<Later> LaterPictures() {
  std::vector<Later> all = {
      {"imageDisc", parts::imageDisc, TunitMain::ArtImage("disc", QSize(106, 106))},
      {"imageArtist", parts::imageArtist, TunitMain::ArtImage("artist", QSize(120, 108))},
      {"imgTip", parts::imgTip, TunitMain::ArtImage("tip", QSize(405, 264))},
      {"Image1", parts::Image1, TunitMain::ArtImage("question", QSize(100, 100))}};
  for (int i = 1; i < 8; ++i)
    all.push_back({"DBImage" + std::to_string(i + 1),
                   [i](const TunitMain& w) -> TvxImage* { return parts::DBImage(w, i); },
                   Background(i + 1)});
  return all;
}

}  // namespace

using FormArt = PlayerFixture;

TEST_F(FormArt, TheBitmapListAndTheWindowIconAreTheArtDrawnAtOnce) {
  static const QSize kSizes[] = {{16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16},
                                 {16, 16}, {48, 48}, {48, 48}, {32, 32}, {16, 16}, {36, 36},
                                 {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {64, 64},
                                 {16, 16}, {25, 35}, {16, 16}, {16, 16}};
  TunitMain& w = Open();
  ASSERT_EQ(w.BitmapList().Count(), 22);
  for (int i = 0; i < 22; ++i)
    EXPECT_EQ(w.BitmapList().Bitmap(i),
              TunitMain::ArtImage(QStringLiteral("bmp%1").arg(i, 2, 10, QLatin1Char('0')), kSizes[i]))
        << i;
  for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
    EXPECT_EQ(w.windowIcon().pixmap(QSize(s, s)).toImage().convertToFormat(QImage::Format_ARGB32),
              TunitMain::ArtImage("zolta", QSize(s, s)).convertToFormat(QImage::Format_ARGB32))
        << s;
}

TEST_F(FormArt, OtherPagesArtIsDrawnAheadAfterTheFirstPaintAsItIsDrawnAtOnce) {
  const std::vector<Later> later = LaterPictures();
  TunitMain& w = Open();
  for (const Later& l : later) EXPECT_FALSE(l.image(w)->Picture().IsDrawn()) << l.part;
  EXPECT_EQ(parts::RectangleRoot(w)->Fill().Bitmap(), Background(1));

  w.show();
  const auto allDrawn = [&] {
    for (const Later& l : later)
      if (!l.image(w)->Picture().IsDrawn()) return false;
    return true;
  };
  ASSERT_TRUE(WaitFor(allDrawn, 30000));
  for (const Later& l : later) EXPECT_EQ(l.image(w)->Bitmap(), l.art) << l.part;
}

TEST_F(FormArt, ABackgroundChosenLaterShowsItsArt) {
  struct Case {
    bool shown;  // drawn ahead on a worker, else drawn when first needed
    int pick;
  } cases[] = {{false, 4}, {false, 8}, {true, 6}};
  for (const Case& c : cases) {
    TunitMain& w = Open();
    if (c.shown) {
      w.show();
      ASSERT_TRUE(WaitFor([&] { return parts::DBImage(w, c.pick - 1)->Picture().IsDrawn(); }, 30000));
    }
    const QImage before = Shot("background-before");
    Click(parts::btnSet(w));
    Run(0.7);
    Click(parts::DBImage(w, c.pick - 1));
    Run(0.7);
    ASSERT_TRUE(parts::RectangleRoot(w)->Visible());
    EXPECT_EQ(CurConfig->skin_name, QString::number(c.pick));
    EXPECT_EQ(parts::RectangleRoot(w)->Fill().Bitmap(), Background(c.pick)) << c.pick;
    EXPECT_EQ(parts::RectangleSet(w)->Fill().Bitmap(), Background(c.pick)) << c.pick;
    // The list page shows it: its corner (no button there) is the picture's.
    const QImage after = Shot("background-after");
    EXPECT_NE(after.pixel(30, 300), before.pixel(30, 300)) << c.pick;
    window.reset();
  }
}
