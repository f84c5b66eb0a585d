// Frames of a picture a loop turns (a spinning disc): drawn between kept pictures of what lies
// under and over it, they show what a full repaint shows, what lies around is not painted
// again until it changes, and a picture at rest is drawn at its exact angle. Texts painted
// again from their shaped picture look as painted directly.
#include "SceneFixture.h"
#include "TurningDisc.h"

#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <iterator>
#include <gtest/gtest.h>

namespace {

QImage Full(SceneFixture& f) {
  f.layer->InvalidateSurface();
  return f.scene->RenderToImage();
}

// A picture that counts how often it is painted.
class CountingImage : public TvxImage {
 public:
  int painted = 0;

 protected:
  void Paint(QPainter& c, const QRectF& r) override {
    ++painted;
    TvxImage::Paint(c, r);
  }
};

struct DiscScene {
  SceneFixture f{220, 180};
  CountingImage* back = f.Add<CountingImage>();
  TvxLayout* holder = f.Add<TvxLayout>();
  CountingImage* disc = f.Add<CountingImage>(holder);
  TvxRectangle* cover = f.Add<TvxRectangle>(holder);
  TvxText* label = f.Add<TvxText>(holder);
  TvxRectangle* sleeve = f.Add<TvxRectangle>(holder);  // hides the disc's bottom wholly

  DiscScene() {
    back->SetBounds(0, 0, 220, 180);
    back->SetWrapMode(vgImageStretch);
    back->SetBitmap(Gradient(220, 180));
    holder->SetBounds(10, 20, 200, 150);
    disc->SetBounds(40, 20, 106, 106);  // 106 high: taller than a band
    disc->SetBitmap(Disc(106));
    cover->SetBounds(20, 30, 70, 80);  // over the disc's left half, half see-through
    cover->Fill().SetColor(0x806080A0);
    cover->Stroke().SetKind(vgBrushNone);
    label->SetBounds(120, 60, 80, 30);
    label->SetText(QStringLiteral("Singer"));
    sleeve->SetBounds(30, 100, 130, 40);
    sleeve->Fill().SetColor(0xFF203040);
    sleeve->Stroke().SetKind(vgBrushNone);
    label->Fill().SetColor(0xFFFFFFFF);
    Spin(disc);
  }
  QImage Frame() {
    f.scene->Clock().Advance(1.0 / 30);
    return f.scene->RenderToImage();
  }
  // Pixels where the next frame differs from a full repaint of it.
  int FrameAgainstFull() {
    const QImage frame = Frame();
    return Differ(frame, Full(f));
  }
};

}  // namespace

TEST(TurningPicture, FramesMatchAFullRepaintAndLeaveWhatLiesAroundAlone) {
  DiscScene s;
  s.f.scene->RenderToImage();
  QImage last = s.Frame();
  s.Frame();  // the kept pictures are made at a turned frame
  const int painted = s.back->painted;
  for (int i = 0; i < 20; ++i) {
    const QImage frame = s.Frame();
    // The disc turns: its square differs from one frame to the next.
    EXPECT_GT(Differ(frame.copy(50, 40, 106, 106), last.copy(50, 40, 106, 106), 0), 50) << i;
    last = frame;
  }
  EXPECT_EQ(s.back->painted, painted);
  EXPECT_EQ(Differ(last, Full(s.f)), 0);

  // A change under the disc, and one over it, show in the next frames as in a full repaint.
  s.Frame();
  s.back->SetBitmap(Gradient(110, 90));
  EXPECT_EQ(s.FrameAgainstFull(), 0);
  s.Frame();
  s.cover->Fill().SetColor(0xC0A06040);
  s.Frame();
  EXPECT_EQ(s.FrameAgainstFull(), 0);
  s.Frame();
  s.label->SetText(QStringLiteral("Another singer"));
  s.Frame();
  EXPECT_EQ(s.FrameAgainstFull(), 0);

  // The disc moved (it slides out) is painted with all around it, then kept again.
  s.disc->SetPositionX(70);
  EXPECT_EQ(s.FrameAgainstFull(), 0);
  for (int i = 0; i < 5; ++i) s.Frame();
  EXPECT_EQ(s.FrameAgainstFull(), 0);
  // Hidden, it leaves nothing behind.
  s.disc->SetVisible(false);
  const QImage hidden = s.Frame();
  EXPECT_EQ(Differ(hidden, Full(s.f)), 0);
  const QImage later = s.Frame();
  EXPECT_EQ(Differ(hidden, later, 0), 0);
}

// After a whole turn each step comes round again: its frame is the kept one, the disc is
// not drawn again, and it still shows what a full repaint shows; a change around the disc,
// or of its picture, is drawn into the frames that follow.
TEST(TurningPicture, AStepThatComesRoundAgainIsItsKeptFrameUntilSomethingChanges) {
  DiscScene s;
  s.f.scene->RenderToImage();
  const auto wholeTurn = [&] {
    for (int i = 0; i < 62; ++i) s.Frame();
  };
  wholeTurn();
  const int drawn = s.disc->painted;
  for (int i = 0; i < 10; ++i) s.Frame();
  EXPECT_EQ(s.disc->painted, drawn);
  EXPECT_EQ(s.FrameAgainstFull(), 0);

  const std::function<void()> changes[] = {
      [&] { s.label->SetText(QStringLiteral("Another singer")); },
      [&] { s.back->SetBitmap(Gradient(110, 90)); },
      [&] { s.cover->SetOpacity(0.3f); },
      [&] { s.holder->SetOpacity(0.6f); },
      [&] { s.disc->SetBitmap(Disc(100)); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    wholeTurn();
    changes[i]();
    EXPECT_EQ(s.FrameAgainstFull(), 0) << "change " << i;
    wholeTurn();
    EXPECT_EQ(s.FrameAgainstFull(), 0) << "a turn after change " << i;
  }
}

TEST(TurningPicture, APictureAtRestIsDrawnAtItsExactAngle) {
  SceneFixture f(160, 160);
  auto* img = f.Add<TvxImage>();
  img->SetBounds(27, 27, 106, 106);
  img->SetBitmap(Disc(106));
  img->SetRotateAngle(45);  // no step of a turn lies there
  const QImage drawn = f.scene->RenderToImage();
  QImage want(160, 160, QImage::Format_ARGB32_Premultiplied);
  want.fill(Qt::transparent);
  {
    QPainter p(&want);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.translate(80, 80);
    p.rotate(45);
    p.translate(-53, -53);
    p.drawImage(QRectF(0, 0, 106, 106), Disc(106));
  }
  EXPECT_EQ(Differ(drawn, want), 0);
}

TEST(TurningPicture, ATextPaintedAgainFromItsShapedPictureLooksTheSame) {
  SceneFixture f(200, 60);
  auto* back = f.Add<TvxRectangle>();
  back->SetBounds(0, 0, 200, 60);
  back->Fill().SetColor(0xFF304050);
  auto* text = f.Add<TvxText>();
  text->SetBounds(10.5f, 10.25f, 180, 40);
  text->SetText(QStringLiteral("歌手 Singer"));
  text->Fill().SetColor(0xFFF0F0F0);
  const QImage direct = f.scene->RenderToImage();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Differ(Full(f), direct), 0) << i;
  // Another text is shaped again.
  text->SetText(QStringLiteral("歌名 Title"));
  const QImage other = Full(f);
  EXPECT_GT(Differ(other, direct, 0), 20);
  EXPECT_EQ(Differ(Full(f), other), 0);
}
