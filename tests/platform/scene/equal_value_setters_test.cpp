// Setters given the value an object already has ask for no paint; a new value does. A tick
// that sets what is already shown (a player's 50 ms update) must cost no frame.
#include "SceneFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxProgressBar.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each call builds a new image, so two calls with the same colour give separate QImage objects
// with equal pixels. The default 25 by 35 matches the image bounds in the second test, and ARGB32
// lets pixel() be compared straight against a QRgb value.
QImage Filled(QRgb colour, int w = 25, int h = 35) {
  QImage i(w, h, QImage::Format_ARGB32);
  i.fill(colour);
  return i;
}

// Shows the scene and lets it paint until nothing is pending.
bool Settle(SceneFixture& f) {
  // The scene is shown first, since a hidden window would never paint. The wait is capped at 2000
  // ms. A false return lets the caller fail with an ASSERT instead of waiting forever.
  f.scene->show();
  QElapsedTimer t;
  t.start();
  while (f.scene->UpdatePending() && t.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return !f.scene->UpdatePending();
}

}  // namespace

// Each case's make builds one object and returns a setter. set(false) gives the object its first
// value again and set(true) a different one, so every kind of setter gets the same two checks.
TEST(EqualValueSetters, TheSameValueAsksForNoPaintAndANewOneDoes) {
  struct Case {
    const char* name;
    // Makes the object in the layer and gives it its first value.
    std::function<std::function<void(bool changed)>(SceneFixture&)> make;
  } cases[] = {
      {"image, a separate picture with the same pixels",
       [](SceneFixture& f) {
         auto* o = f.Add<TvxImage>();
         o->SetBitmap(Filled(0xFF808080));
         return std::function<void(bool)>(
             [o](bool changed) { o->SetBitmap(Filled(changed ? 0xFFFFFFFF : 0xFF808080)); });
       }},
      {"image, the picture it holds",
       [](SceneFixture& f) {
         auto* o = f.Add<TvxImage>();
         o->SetBitmap(Filled(0xFF808080));
         return std::function<void(bool)>([o](bool changed) {
           // The changed picture has the same colour but is 26 wide instead of 25, so a change in
           // size alone must count as new. The unchanged branch passes a copy of the held bitmap.
           o->SetBitmap(changed ? Filled(0xFF808080, 26) : QImage(o->Bitmap()));
         });
       }},
      {"button picture",
       [](SceneFixture& f) {
         auto* o = f.Add<TvxBitmapButton>();
         o->SetBitmap(Filled(0xFF102030, 16, 16));
         return std::function<void(bool)>([o](bool changed) {
           o->SetBitmap(Filled(changed ? 0xFF302010 : 0xFF102030, 16, 16));
         });
       }},
      {"text",
       [](SceneFixture& f) {
         auto* o = f.Add<TvxText>();
         o->SetText("00:00");
         return std::function<void(bool)>(
             [o](bool changed) { o->SetText(changed ? "00:01" : "00:00"); });
       }},
      {"progress bar range and value",
       [](SceneFixture& f) {
         auto* o = f.Add<TvxProgressBar>();
         o->SetMin(0);
         o->SetMax(200000);
         o->SetValue(1000);
         return std::function<void(bool)>([o](bool changed) {
           // Min and Max get the same values in both branches, so only the value decides whether
           // anything changed.
           o->SetMin(0);
           o->SetMax(200000);
           o->SetValue(changed ? 3000 : 1000);  // 0.5 units of 100 to 1.5
         });
       }},
      {"fill colour",
       [](SceneFixture& f) {
         auto* o = f.Add<TvxRectangle>();
         o->Fill().SetColor(0xFF808080);
         return std::function<void(bool)>(
             [o](bool changed) { o->Fill().SetColor(changed ? 0 : 0xFF808080); });
       }},
  };
  // A new SceneFixture for each case keeps a paint pending from one case from reaching the next.
  for (const Case& c : cases) {
    SceneFixture f;
    auto set = c.make(f);
    ASSERT_TRUE(Settle(f)) << c.name;
    // The frame count is read only after Settle, so any frame counted later comes from set(false)
    // or set(true).
    const int frames = f.scene->FrameCount();
    set(false);
    // This is checked straight after the setter, before any event can run. The processEvents pass
    // then shows that no frame was drawn either.
    EXPECT_FALSE(f.scene->UpdatePending()) << c.name;
    QCoreApplication::processEvents();
    EXPECT_EQ(f.scene->FrameCount(), frames) << c.name;
    set(true);
    // For a new value only the paint request is checked, not a drawn frame.
    EXPECT_TRUE(f.scene->UpdatePending()) << c.name;
  }
}

// The image's bounds equal the 25 by 35 picture and vgImageOriginal draws it unscaled, so pixel
// (3, 3) lies inside it. Setting the same pixels a second time must leave the picture drawn. A new
// colour must then reach the render.
TEST(EqualValueSetters, APictureWithTheSamePixelsKeepsWhatIsDrawn) {
  SceneFixture f(40, 40);
  auto* o = f.Add<TvxImage>();
  o->SetBounds(0, 0, 25, 35);
  o->SetWrapMode(vgImageOriginal);
  o->SetBitmap(Filled(0xFF808080));
  o->SetBitmap(Filled(0xFF808080));
  const QImage shot = f.scene->RenderToImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(3, 3), 0xFF808080u);
  o->SetBitmap(Filled(0xFFFFFFFF));
  EXPECT_EQ(f.scene->RenderToImage().convertToFormat(QImage::Format_ARGB32).pixel(3, 3),
            0xFFFFFFFFu);
}
