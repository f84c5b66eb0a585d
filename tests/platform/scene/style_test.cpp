// Named styles: a control named in Resource is drawn by its own copy of the style's tree from
// the layer's holder (else the default holder), fills the style's parts, and the style's fades
// and effects follow the control's state. Also the bitmap list.
#include "SceneFixture.h"

#include "platform/scene/TdxBitmapList.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxEffect.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxResources.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A small button look: a background that fades in to 0.4 under the mouse while not pressed
// and out again, a text part, a picture part and a glow while the mouse is over it.
TvxVisualObject* FadingButtonStyle() {
  auto* root = new TvxLayout;
  auto* back = new TvxRectangle;
  back->SetStyleName("background");
  back->SetAlign(vaContents);
  back->Fill().SetColorText("#FFD6D6D6");
  back->SetOpacity(0);
  back->SetParent(root);
  auto* in = new TvxFloatAnimation;
  in->SetPropertyName("Opacity");
  in->SetStartValue(0);
  in->SetStopValue(0.4f);
  in->SetDuration(0.2f);
  in->SetStartFromCurrent(true);
  in->SetTrigger("IsMouseOver=true;IsPressed=false");
  in->SetParent(back);
  auto* out = new TvxFloatAnimation;
  out->SetPropertyName("Opacity");
  out->SetStopValue(0);
  out->SetDuration(0.2f);
  out->SetStartFromCurrent(true);
  out->SetTrigger("IsMouseOver=false");
  out->SetParent(back);
  auto* text = new TvxText;
  text->SetStyleName("text");
  text->Fill().SetColorText("#FFE0E0E0");
  text->SetParent(root);
  auto* image = new TvxImage;
  image->SetStyleName("image");
  image->SetParent(root);
  auto* glow = new TvxGlowEffect;
  glow->SetTrigger("IsMouseOver=true");
  glow->SetEnabled(false);
  glow->SetParent(root);
  return root;
}

}  // namespace

TEST(Styles, AControlIsDrawnByItsOwnCopyOfTheNamedStyle) {
  SceneFixture f;
  TvxResources holder;
  holder.AddStyle("btnStyleWhite", FadingButtonStyle);
  f.layer->SetStyle(&holder);
  auto* a = f.Add<TvxSpeedButton>();
  a->SetBounds(10, 10, 60, 30);
  a->SetResource("BTNSTYLEWHITE");
  a->SetText(QStringLiteral("云歌库"));
  auto* b = f.Add<TvxSpeedButton>();
  b->SetBounds(100, 10, 60, 30);
  b->SetResource("btnStyleWhite");
  ASSERT_TRUE(a->EnsureStyle());
  ASSERT_TRUE(b->EnsureStyle());
  EXPECT_NE(a->StyleRoot(), b->StyleRoot());
  auto* text = a->FindStyleResource<TvxText>("Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), QStringLiteral("云歌库"));
  EXPECT_EQ(a->TextColor(), 0xFFE0E0E0u);  // the style's text colour
  a->SetText("x");
  EXPECT_EQ(text->Text(), "x");
  EXPECT_EQ(a->StyleRoot()->StyleOwner(), a);
  // The style fills the control and takes no mouse.
  f.scene->UpdateScene();
  EXPECT_EQ(a->StyleRoot()->Width(), 60);
  EXPECT_EQ(f.scene->ObjectAtPoint({20, 20}), a);
}

TEST(Styles, FadesAndEffectsFollowTheControlsState) {
  SceneFixture f;
  TvxResources holder;
  holder.AddStyle("btnStyleWhite", FadingButtonStyle);
  f.layer->SetStyle(&holder);
  auto* b = f.Add<TvxSpeedButton>();
  b->SetBounds(10, 10, 60, 30);
  b->SetResource("btnStyleWhite");
  f.scene->RenderToImage();  // the first paint builds the style
  auto* back = b->FindStyleResource<TvxRectangle>("background");
  ASSERT_NE(back, nullptr);
  TvxGlowEffect* glow = nullptr;
  for (TvxObject* c : b->StyleRoot()->ChildList())
    if (auto* g = dynamic_cast<TvxGlowEffect*>(c)) glow = g;
  ASSERT_NE(glow, nullptr);

  f.scene->PointerMove({20, 20});
  f.scene->Clock().Advance(0.1);
  EXPECT_NEAR(back->Opacity(), 0.2, 1e-3);
  EXPECT_TRUE(glow->Enabled());
  f.scene->Clock().Advance(0.2);
  EXPECT_NEAR(back->Opacity(), 0.4, 1e-3);
  f.scene->PointerDown({20, 20});  // pressed: the fade-in rule no longer holds
  f.scene->PointerUp({20, 20});    // released under the mouse: it holds again
  f.scene->Clock().Advance(0.3);
  EXPECT_NEAR(back->Opacity(), 0.4, 1e-3);
  f.scene->PointerMove({150, 80});
  f.scene->Clock().Advance(0.1);
  EXPECT_NEAR(back->Opacity(), 0.2, 1e-3);
  EXPECT_FALSE(glow->Enabled());
  f.scene->Clock().Advance(0.2);
  EXPECT_NEAR(back->Opacity(), 0, 1e-3);
}

TEST(Styles, TheDefaultHolderServesWhatTheLayersHolderLacks) {
  TvxResources::Default().AddStyle("hudlabelstyle", [] {
    auto* root = new TvxLayout;
    auto* text = new TvxText;
    text->SetStyleName("text");
    text->Fill().SetColorText("#FF123456");
    text->SetParent(root);
    return static_cast<TvxVisualObject*>(root);
  });
  SceneFixture f;
  TvxResources holder;  // has no label style
  f.layer->SetStyle(&holder);
  auto* label = f.Add<TvxHudLabel>();
  EXPECT_EQ(label->Resource(), "");
  ASSERT_TRUE(label->EnsureStyle());
  EXPECT_EQ(label->Fill().Color(), 0xFF123456u);
  // An unknown style leaves the plain look.
  auto* b = f.Add<TvxButton>();
  b->SetResource("no such style");
  EXPECT_FALSE(b->EnsureStyle());
  EXPECT_EQ(b->StyleRoot(), nullptr);
  // A new name builds the new style.
  holder.AddStyle("mine", FadingButtonStyle);
  b->SetResource("mine");
  EXPECT_TRUE(b->EnsureStyle());
}

TEST(Buttons, AModalResultGoesToTheNearestAncestorThatTakesIt) {
  struct Panel : TvxRectangle {
    int result = 0;
    bool AcceptModalResult(int r) override {
      result = r;
      return true;
    }
  };
  SceneFixture f;
  auto* panel = f.Add<Panel>();
  panel->SetBounds(0, 0, 200, 100);
  auto* ok = f.Add<TvxSpeedButton>(panel);
  ok->SetBounds(10, 10, 60, 25);
  ok->SetModalResult(mrYes);
  int clicks = 0;
  ok->OnClick = [&](TvxObject*) { ++clicks; };
  f.scene->Click({20, 20});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(panel->result, mrYes);
}

TEST(BitmapList, GivesCopiesByIndexWithNames) {
  TdxBitmapList list;
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  EXPECT_EQ(list.Add(QStringLiteral("关闭"), red), 0);
  EXPECT_EQ(list.Add(QString(), QImage()), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Name(0), QStringLiteral("关闭"));
  EXPECT_EQ(list.IndexOf(QStringLiteral("关闭")), 0);
  QImage copy = list.Bitmap(0);
  copy.fill(Qt::blue);  // a copy: the list keeps its own picture
  EXPECT_EQ(list.Bitmap(0).pixelColor(0, 0), QColor(Qt::red));
  EXPECT_TRUE(list.Bitmap(1).isNull());
  EXPECT_TRUE(list.Bitmap(7).isNull());
  EXPECT_EQ(list.Name(-1), "");
}

TEST(Styles, APainterStyleDrawsFromTheControlsState) {
  SceneFixture f;
  TvxResources holder;
  holder.AddPainter("hotBox", [](QPainter& p, const QRectF& r, TvxVisualObject& owner) {
    p.fillRect(r, owner.IsMouseOver() ? QColor(0xFF, 0, 0) : QColor(0, 0, 0xFF));
  });
  f.layer->SetStyle(&holder);
  auto* b = f.Add<TvxButton>();
  b->SetBounds(10, 10, 40, 40);
  b->SetResource("hotBox");
  auto px = [&] { return f.scene->RenderToImage().convertToFormat(QImage::Format_ARGB32).pixel(30, 30); };
  EXPECT_EQ(px(), 0xFF0000FFu);
  f.scene->PointerMove({30, 30});
  EXPECT_EQ(px(), 0xFFFF0000u);
  EXPECT_EQ(f.scene->ObjectAtPoint({30, 30}), b);  // the painter part takes no mouse
}

TEST(Styles, AStyleBuiltDuringAPaintIsLaidOutForThatPaint) {
  SceneFixture f;
  TvxResources holder;
  holder.AddStyle("bar", [] {
    auto* root = new TvxLayout;
    auto* track = new TvxRectangle;
    track->SetStyleName("track");
    track->SetAlign(vaClient);
    track->Fill().SetColor(0xFF00FF00);
    track->Stroke().SetKind(vgBrushNone);
    track->SetParent(root);
    return static_cast<TvxVisualObject*>(root);
  });
  f.layer->SetStyle(&holder);
  auto* b = f.Add<TvxButton>();
  b->SetBounds(10, 10, 120, 20);
  b->SetResource("bar");
  const QImage img = f.scene->RenderToImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(img.pixel(120, 20), 0xFF00FF00u);  // the track already fills the whole bar
}
