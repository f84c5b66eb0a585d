// The button looks: fading panels under the pointer, the glow, the pop-up buttons' colour fade.
#include "StylesFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxEffect.h"

#include <gtest/gtest.h>

namespace {

// Gives a transparent square of side size with an opaque block of c inset three pixels on every
// side, so for size 48 the block covers pixels 3 to 44 and a clear border surrounds it.
QImage Picture(QColor c, int size = 16) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  for (int y = 3; y < size - 3; ++y)
    for (int x = 3; x < size - 3; ++x) img.setPixelColor(x, y, c);
  return img;
}

// Each style is checked for its panel and text colours, then for how the panel's opacity follows
// the pointer: zero at rest, the style's hover value under the pointer, and back to zero when
// pressed or when the pointer leaves.
TEST(ButtonStyles, PanelsFadeInUnderThePointerAndOutWhenPressedOrLeft) {
  struct Case {
    const char* style;
    float hover;
    TAlphaColor panel, text;
  };
  for (const Case& c : {Case{"btnStyleWhite", 0.4f, 0xFFD6D6D6, 0xFFE0E0E0},
                        Case{"btnStyleBlack", 0.65f, 0xFFF49090, 0xFFEFFA18}}) {
    SCOPED_TRACE(c.style);
    StylesFixture f(200, 80);
    auto* b = f.Add<TvxBitmapButton>();
    b->SetBounds(20, 20, 107, 32.5f);
    b->SetText(QString::fromUtf8("云歌库"));
    b->SetResource(c.style);
    f.Render();
    auto* bg = b->FindStyleResource<TvxRectangle>("background");
    auto* text = b->FindStyleResource<TvxText>("text");
    ASSERT_TRUE(bg && text);
    EXPECT_EQ(bg->Fill().Color(), c.panel);
    EXPECT_FLOAT_EQ(bg->XRadius(), 2);
    EXPECT_EQ(bg->Stroke().Kind(), vgBrushNone);
    EXPECT_EQ(text->Fill().Color(), c.text);
    EXPECT_FLOAT_EQ(bg->Opacity(), 0);

    f.scene->PointerMove(f.Centre(b));
    f.Run(0.1);
    // After 0.1 s the fade is checked to be about halfway, within 0.05, and at 0.25 s in total it
    // must reach the hover value exactly.
    EXPECT_NEAR(bg->Opacity(), c.hover / 2, 0.05);
    f.Run(0.15);
    EXPECT_FLOAT_EQ(bg->Opacity(), c.hover);
    f.scene->PointerDown(f.Centre(b));
    f.Run(0.25);
    EXPECT_FLOAT_EQ(bg->Opacity(), 0);
    f.scene->PointerUp(f.Centre(b));  // released over it: shown again
    f.Run(0.25);
    EXPECT_FLOAT_EQ(bg->Opacity(), c.hover);
    f.scene->PointerMove(QPointF(190, 5));
    f.Run(0.25);
    EXPECT_FLOAT_EQ(bg->Opacity(), 0);
  }
}

// A click that hides the button's page (a page switch) must not leave the panel lit when the
// page comes back without the pointer over the button.
TEST(ButtonStyles, APanelHiddenUnderThePointerIsDarkWhenShownAgain) {
  StylesFixture f(200, 80);
  auto* page = f.Add<TvxLayout>();
  page->SetBounds(0, 0, 200, 80);
  page->SetHitTest(false);
  auto* b = new TvxBitmapButton;
  b->SetParent(page);
  b->SetBounds(20, 20, 107, 32.5f);
  b->SetResource("btnStyleWhite");
  b->OnClick = [page](TvxObject*) { page->SetVisible(false); };
  f.Render();
  auto* bg = b->FindStyleResource<TvxRectangle>("background");
  ASSERT_TRUE(bg);
  f.scene->PointerMove(f.Centre(b));
  f.Run(0.25);
  f.scene->Click(f.Centre(b));
  f.Run(0.25);
  ASSERT_FALSE(page->Visible());
  // The pointer leaves while the page is hidden, and the page is only shown again afterwards, so
  // the last check is about a panel that was lit at the moment it was hidden.
  f.scene->PointerMove(QPointF(190, 5));
  f.Run(0.25);
  page->SetVisible(true);
  f.Run(0.25);
  EXPECT_FALSE(b->IsMouseOver());
  EXPECT_FLOAT_EQ(bg->Opacity(), 0);
}

// The glow is checked right after each pointer move, with no Run, so it switches on and off at
// once instead of fading; this style also has no background panel.
TEST(ButtonStyles, EffectButtonsGlowOnlyUnderThePointer) {
  StylesFixture f(120, 80);
  auto* b = f.Add<TvxBitmapButton>();
  b->SetBounds(35, 15, 50, 50);
  b->SetBitmapSize(48);
  b->SetBitmap(Picture(Qt::white, 48));
  b->SetResource("btnStyleEffect");
  QImage before = f.Render();
  TvxGlowEffect* glow = nullptr;
  for (TvxObject* c : b->StyleRoot()->ChildList())
    if (auto* g = dynamic_cast<TvxGlowEffect*>(c)) glow = g;
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->GlowColor(), 0xFFF69E2Du);
  EXPECT_FLOAT_EQ(glow->Softness(), 0.2f);
  EXPECT_FLOAT_EQ(glow->Opacity(), 0.9f);
  EXPECT_FALSE(glow->Enabled());
  EXPECT_EQ(b->FindStyleResource("background"), nullptr);
  f.scene->PointerMove(f.Centre(b));
  EXPECT_TRUE(glow->Enabled());
  QImage lit = f.Save("btnStyleEffect-hover");
  // Just outside the picture the glow's orange shows.
  QColor off = before.pixelColor(35 + 2, 40), on = lit.pixelColor(35 + 2, 40);
  // The backdrop 0xFF35495E has red 53 and blue 94, so the unlit pixel's red minus blue is about
  // -41. Under the orange glow that difference must be more than 20 higher.
  EXPECT_GT(on.red() - on.blue(), off.red() - off.blue() + 20);
  f.scene->PointerMove(QPointF(2, 2));
  EXPECT_FALSE(glow->Enabled());
}

// Under the pointer the panel fill changes from 0xFFD6D6D6 to 0xFFF49090 within 0.25 s, and it
// returns to 0xFFD6D6D6 once the pointer leaves.
TEST(ButtonStyles, MessageButtonsTurnRedUnderThePointer) {
  StylesFixture f(120, 60);
  auto* b = f.Add<TvxSpeedButton>();
  b->SetBounds(20, 15, 62, 24.5f);
  b->SetText(QString::fromUtf8("确定"));
  b->SetResource("msgButtonStyle");
  f.Render();
  auto* bg = b->FindStyleResource<TvxRectangle>("background");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->Fill().Color(), 0xFFD6D6D6u);
  EXPECT_EQ(b->FindStyleResource<TvxText>("text")->Fill().Color(), 0xFF323232u);
  f.scene->PointerMove(f.Centre(b));
  f.Run(0.25);
  EXPECT_EQ(bg->Fill().Color(), 0xFFF49090u);
  f.scene->PointerMove(QPointF(2, 2));
  f.Run(0.25);
  EXPECT_EQ(bg->Fill().Color(), 0xFFD6D6D6u);
}

}  // namespace
