// Pictures drawn when first needed: nothing is drawn until a picture is painted or read, each
// is drawn once whoever asks first, and the window shows what the picture given at once shows.
// Drawing ahead on a worker draws each once and is over when it is destroyed.
#include "SceneFixture.h"

#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLazyImage.h"
#include "platform/scene/TvxRectangle.h"

#include <QPainter>
#include <chrono>
#include <gtest/gtest.h>

namespace {

QImage Stripes(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (int x = 0; x < w; x += 12) p.fillRect(QRectF(x, 0, 6, h), QColor(200, 40 + x % 200, 90));
  p.setBrush(QColor(30, 30, 240, 180));
  p.drawEllipse(QRectF(4, 4, w - 8, h - 8));
  return img;
}

// A lazy picture of Stripes that counts its drawings.
struct Counted {
  std::atomic<int> drawn{0};
  TvxLazyImage picture{[this] {
    ++drawn;
    return Stripes(60, 40);
  }};
};

}  // namespace

TEST(LazyPicture, IsDrawnOnceWhenFirstReadOrPainted) {
  struct Case {
    const char* what;
    bool image;  // a TvxImage's picture, else a rectangle's fill
    bool byPaint;  // first needed by a paint, else by reading the picture
  } cases[] = {{"image painted", true, true}, {"image read", true, false},
               {"fill painted", false, true}, {"fill read", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Counted lazy;
    SceneFixture f(100, 60), eager(100, 60);
    TvxVisualObject* shown = nullptr;
    for (SceneFixture* s : {&f, &eager}) {
      if (c.image) {
        auto* i = s->Add<TvxImage>();
        i->SetWrapMode(vgImageStretch);
        if (s == &f) i->SetBitmap(lazy.picture);
        else i->SetBitmap(Stripes(60, 40));
        shown = s == &f ? i : shown;
        i->SetBounds(10, 5, 80, 50);
      } else {
        auto* r = s->Add<TvxRectangle>();
        r->Stroke().SetKind(vgBrushNone);
        if (s == &f) r->Fill().SetBitmap(lazy.picture, vgWrapTileStretch);
        else r->Fill().SetBitmap(Stripes(60, 40), vgWrapTileStretch);
        shown = s == &f ? r : shown;
        r->SetBounds(10, 5, 80, 50);
      }
    }
    f.scene->UpdateScene();
    EXPECT_EQ(lazy.drawn, 0);
    if (!c.byPaint) {
      const QImage read = c.image ? static_cast<TvxImage*>(shown)->Bitmap()
                                  : static_cast<TvxRectangle*>(shown)->Fill().Bitmap();
      EXPECT_EQ(read, Stripes(60, 40));
      EXPECT_EQ(lazy.drawn, 1);
    }
    EXPECT_EQ(f.scene->RenderToImage(), eager.scene->RenderToImage());
    f.layer->InvalidateSurface();
    f.scene->RenderToImage();
    EXPECT_EQ(lazy.drawn, 1);
  }
}

TEST(LazyPicture, SharedByImageAndFillIsDrawnOnce) {
  Counted lazy;
  SceneFixture f(100, 60);
  auto* image = f.Add<TvxImage>();
  auto* back = f.Add<TvxRectangle>();
  image->SetBitmap(lazy.picture);
  back->Fill().SetBitmap(image->Picture(), vgWrapTileStretch);
  f.scene->RenderToImage();
  image->SetBitmap(lazy.picture);
  EXPECT_EQ(back->Fill().Bitmap().cacheKey(), image->Bitmap().cacheKey());
  EXPECT_EQ(lazy.drawn, 1);
  // A plain picture given later replaces the one still to come, which is never drawn.
  Counted replaced;
  image->SetBitmap(replaced.picture);
  image->SetBitmap(Stripes(20, 20));
  EXPECT_EQ(image->Bitmap(), Stripes(20, 20));
  EXPECT_EQ(replaced.drawn, 0);
}

TEST(LazyPicture, DrawnAheadOnAWorkerEachOnceAndOverWhenDestroyed) {
  std::vector<std::unique_ptr<Counted>> pictures;
  std::vector<TvxLazyImage> all;
  for (int i = 0; i < 6; ++i) {
    pictures.push_back(std::make_unique<Counted>());
    all.push_back(pictures.back()->picture);
  }
  {
    TvxDrawAhead ahead(all);
    // Asked for meanwhile: drawn by whoever comes first, the other waits for it.
    EXPECT_EQ(pictures[3]->picture.Image(), Stripes(60, 40));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pictures.back()->picture.IsDrawn() && std::chrono::steady_clock::now() < end)
      std::this_thread::yield();
  }
  for (const auto& p : pictures) {
    EXPECT_TRUE(p->picture.IsDrawn());
    EXPECT_EQ(p->drawn, 1);
  }
  // Destroyed at once: it waits for the picture in hand, so each is drawn whole or not
  // begun; what is left is drawn when asked for.
  Counted late[3];
  { TvxDrawAhead ahead({late[0].picture, late[1].picture, late[2].picture}); }
  for (Counted& c : late) {
    EXPECT_EQ(c.drawn, c.picture.IsDrawn() ? 1 : 0);
    EXPECT_EQ(c.picture.Image(), Stripes(60, 40));
    EXPECT_EQ(c.drawn, 1);
  }
}
