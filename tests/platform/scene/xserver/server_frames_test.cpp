// Pictures kept on the X server and shown from there. What the screen shows is what a paint
// shows; once a turning disc has come round, its frames are shown with no paint; a change
// around it, or the window being uncovered, brings the paint back.
#include "../SceneFixture.h"
#include "../TurningDisc.h"

#include "platform/scene/ServerFrames.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// What the screen shows of a widget's part (widget units, no scaling).
QImage OnScreen(QWidget* w, const QRect& part) {
  const QPoint at = w->mapToGlobal(part.topLeft());
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, at.x(), at.y(), part.width(), part.height())
      .toImage();
}

// The screen keeps no alpha: pictures are compared as shown over black.
int OnScreenDiffer(const QImage& a, const QImage& b, int tolerance = 2) {
  return Differ(a, b, tolerance, QImage::Format_RGB32);
}

QImage Solid(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return img;
}

// A window (see-through, as the player's, or opaque) with a disc turning between a picture
// under it and a half see-through cover and a text over it, and a small light that blinks
// beside it.
struct DiscWindow {
  SceneFixture f{220, 180};
  TvxImage* back = f.Add<TvxImage>();
  TvxLayout* holder = f.Add<TvxLayout>();
  TvxImage* disc = f.Add<TvxImage>(holder);
  TvxRectangle* cover = f.Add<TvxRectangle>(holder);
  TvxText* label = f.Add<TvxText>(holder);
  TvxRectangle* light = f.Add<TvxRectangle>();

  explicit DiscWindow(bool seeThrough = true) {
    f.scene->SetTransparency(seeThrough);
    back->SetBounds(0, 0, 220, 180);
    back->SetWrapMode(vgImageStretch);
    back->SetBitmap(Gradient(220, 180));
    holder->SetBounds(10, 20, 200, 150);
    disc->SetBounds(40, 20, 106, 106);
    disc->SetBitmap(Disc(106));
    cover->SetBounds(20, 30, 70, 80);
    cover->Fill().SetColor(0x806080A0);
    cover->Stroke().SetKind(vgBrushNone);
    label->SetBounds(110, 60, 90, 30);
    label->SetText(QStringLiteral("Singer"));
    label->Fill().SetColor(0xFFFFFFFF);
    Spin(disc);
    light->SetBounds(170, 150, 30, 12);
    light->Fill().SetColor(0xFFF0E020);
    light->Stroke().SetKind(vgBrushNone);
    auto* blink = new TvxFloatAnimation;
    blink->SetPropertyName("Opacity");
    blink->SetStartValue(0.2f);
    blink->SetStopValue(1);
    blink->SetDuration(0.7f);
    blink->SetLoop(true);
    blink->SetParent(light);
    blink->SetEnabled(true);
    blink->Start();
    f.scene->move(30, 30);
    f.scene->show();
    EXPECT_TRUE(WaitFor([&] {
      return f.scene->windowHandle() && f.scene->windowHandle()->isExposed() &&
             f.scene->FrameCount() > 0 && !f.scene->UpdatePending();
    }));
  }
  void Frame() {
    f.scene->Clock().Frame(1.0 / 30);
    QCoreApplication::processEvents();
  }
  void WholeTurn() {
    for (int i = 0; i < 62; ++i) Frame();
  }
  QImage Screen() { return OnScreen(f.scene.get(), f.scene->rect()); }
  QImage Full() {
    f.layer->InvalidateSurface();
    return f.scene->RenderToImage();
  }
  // Pixels where the screen differs from a full repaint.
  int ScreenAgainstFull() { return OnScreenDiffer(Screen(), Full()); }
};

}  // namespace

TEST(ServerFrames, APictureKeptIsShownWhereItIsPutAndAnotherSizeReplacesThem) {
  QWidget w;
  w.setGeometry(20, 20, 300, 200);
  w.show();
  ASSERT_TRUE(WaitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
  auto frames = ServerFrames::ForWindow(w.windowHandle());
  ASSERT_TRUE(frames);

  const QImage red = Solid(64, 48, QColor(200, 30, 30)), shade = Gradient(64, 48, 40);
  ASSERT_TRUE(frames->Keep(1, red));
  ASSERT_TRUE(frames->Keep(2, shade));
  frames->Show(2, {10, 20});
  frames->Show(1, {100, 50});
  EXPECT_EQ(OnScreenDiffer(OnScreen(&w, {10, 20, 64, 48}), shade), 0);
  EXPECT_EQ(OnScreenDiffer(OnScreen(&w, {100, 50, 64, 48}), red), 0);
  // Kept again under the same key: the new picture.
  ASSERT_TRUE(frames->Keep(1, shade));
  frames->Show(1, {100, 50});
  EXPECT_EQ(OnScreenDiffer(OnScreen(&w, {100, 50, 64, 48}), shade), 0);
  EXPECT_EQ(frames->Count(), 2u);

  // Larger than one request carries: sent in parts; its last rows are shown at the top.
  const QImage large = Gradient(2200, 2000, 7);
  ASSERT_TRUE(frames->Keep(5, large));
  EXPECT_FALSE(frames->Has(1));
  EXPECT_EQ(frames->Count(), 1u);
  frames->Show(5, {0, -1850});
  EXPECT_EQ(OnScreenDiffer(OnScreen(&w, {0, 0, 300, 150}), large.copy(0, 1850, 300, 150)), 0);
}

TEST(ServerFrames, AWindowNotOnAnXServerHasNone) {
  EXPECT_FALSE(ServerFrames::ForWindow(nullptr));
}

// After a whole turn each frame is sent to the server, the disc from its kept pictures and
// the blinking light put straight: no paint, the disc still turns, and the screen shows what
// a full repaint shows. A change around the disc shows in the next frame and a turn later.
TEST(TurnFromServer, FramesAfterAWholeTurnAreNoPaintAndShowWhatAPaintShows) {
  DiscWindow s;
  s.WholeTurn();
  ASSERT_GT(s.f.scene->ServerFrameCount(), 0);
  const int painted = s.f.scene->FrameCount(), shown = s.f.scene->ServerFrameCount();
  QImage last = s.Screen();
  const QRect light(170, 150, 30, 12);
  for (int i = 0; i < 10; ++i) {
    s.Frame();
    const QImage now = s.Screen();
    EXPECT_GT(OnScreenDiffer(now, last, 0), 50) << "frame " << i;
    EXPECT_GT(OnScreenDiffer(now.copy(light), last.copy(light), 0), 100) << "frame " << i;
    last = now;
  }
  EXPECT_EQ(s.f.scene->FrameCount(), painted);
  EXPECT_EQ(s.f.scene->ServerFrameCount(), shown + 10);
  EXPECT_EQ(s.ScreenAgainstFull(), 0);

  const std::function<void()> changes[] = {
      [&] { s.label->SetText(QStringLiteral("Another singer")); },
      [&] { s.back->SetBitmap(Gradient(110, 90, 90)); },
      [&] { s.cover->SetOpacity(0.3f); },
      [&] { s.holder->SetOpacity(0.6f); },
      [&] { s.disc->SetBitmap(Disc(100)); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    s.WholeTurn();
    changes[i]();
    s.Frame();
    EXPECT_EQ(s.ScreenAgainstFull(), 0) << "change " << i;
    s.WholeTurn();
    EXPECT_EQ(s.ScreenAgainstFull(), 0) << "a turn after change " << i;
  }
}

// The window's backing store is behind the screen where turns were shown from the server:
// covered and uncovered, the window shows the disc where it stopped, not an older frame. (An
// opaque window: the server keeps a see-through one whole while it is covered.)
TEST(TurnFromServer, UncoveredTheWindowShowsTheFrameItLastShowed) {
  DiscWindow s(false);
  s.WholeTurn();
  for (int i = 0; i < 17; ++i) s.Frame();
  const int shown = s.f.scene->ServerFrameCount();
  ASSERT_GT(shown, 0);
  const QImage before = s.Screen();
  ASSERT_EQ(OnScreenDiffer(before, s.Full()), 0);

  QWidget over;
  over.setWindowFlag(Qt::FramelessWindowHint);
  over.setGeometry(s.f.scene->geometry());
  over.setStyleSheet(QStringLiteral("background: #20C040"));
  over.show();
  ASSERT_TRUE(WaitFor([&] { return OnScreenDiffer(s.Screen(), before) > 1000; }));
  over.hide();
  EXPECT_TRUE(WaitFor([&] { return OnScreenDiffer(s.Screen(), before) == 0; }, 10000));
}
