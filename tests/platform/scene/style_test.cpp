// Named styles: a control named in Resource is drawn by its own copy of the style's tree from
// the layer's holder (else the default holder), built when the control joins the scene or
// takes a new name there, fills the style's parts, and the style's fades and effects follow
// the control's state, also the state it has when the tree is built. Also the bitmap list.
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

// The fading button with a darker panel while pressed.
TvxVisualObject* PressButtonStyle() {
  TvxVisualObject* root = FadingButtonStyle();
  auto* press = new TvxFloatAnimation;
  press->SetPropertyName("Opacity");
  press->SetStopValue(0.8f);
  press->SetDuration(0.2f);
  press->SetStartFromCurrent(true);
  press->SetTrigger("IsPressed=true");
  for (TvxObject* c : root->ChildList())
    if (c->StyleName() == "background") press->SetParent(c);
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

// The tree is there as soon as the control is in a scene, without a paint or a lookup, and a
// new name builds the new tree at once.
TEST(Styles, AreBuiltWhenTheControlJoinsTheSceneOrTakesANewName) {
  SceneFixture f;
  TvxResources holder;
  holder.AddStyle("btnStyleWhite", FadingButtonStyle);
  holder.AddStyle("pressed", PressButtonStyle);
  f.layer->SetStyle(&holder);
  auto* b = new TvxSpeedButton;
  b->SetResource("btnStyleWhite");
  b->SetText(QStringLiteral("云歌库"));
  EXPECT_EQ(b->StyleRoot(), nullptr);  // out of a scene nothing is built
  auto* page = f.Add<TvxLayout>();
  b->SetParent(page);
  TvxVisualObject* first = b->StyleRoot();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->StyleOwner(), b);
  b->SetResource("pressed");
  EXPECT_NE(b->StyleRoot(), nullptr);
  EXPECT_EQ(f.scene->FrameCount(), 0);
  auto* text = b->FindStyleResource<TvxText>("text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), QStringLiteral("云歌库"));
  // A whole subtree joining at once styles every control in it.
  auto* panel = new TvxLayout;
  auto* inner = new TvxSpeedButton;
  inner->SetResource("btnStyleWhite");
  inner->SetParent(panel);
  panel->SetParent(f.layer);
  EXPECT_NE(inner->StyleRoot(), nullptr);
}

// A tree built while the pointer is over the control, or while it is pressed, shows that
// state's look at once rather than the resting one.
TEST(Styles, ANewTreeTakesTheControlsHoverAndPressState) {
  struct Case {
    bool hover, press;
    float opacity;
  };
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 0.4f}, Case{true, true, 0.8f}}) {
    SCOPED_TRACE(testing::Message() << "hover " << c.hover << " press " << c.press);
    SceneFixture f;
    TvxResources holder;
    holder.AddStyle("look", PressButtonStyle);
    f.layer->SetStyle(&holder);
    auto* b = f.Add<TvxSpeedButton>();
    b->SetBounds(10, 10, 60, 30);
    if (c.hover) f.scene->PointerMove({20, 20});
    if (c.press) f.scene->PointerDown({20, 20});
    b->SetResource("look");
    auto* back = b->FindStyleResource<TvxRectangle>("background");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->Opacity(), c.opacity);
    EXPECT_EQ(f.scene->RunningAnimations(), 0);  // taken at once, not faded
    // The fades follow the state from there.
    f.scene->PointerMove({150, 80});
    if (c.press) f.scene->PointerUp({150, 80});
    f.Run(0.25);
    EXPECT_FLOAT_EQ(back->Opacity(), 0);
  }
}

// A control in a hidden part gets its tree when that part is first shown, before a paint,
// with the state it has then; a part still hidden by an ancestor waits for that one.
TEST(Styles, AHiddenControlIsBuiltWhenItsPartIsFirstShown) {
  SceneFixture f;
  TvxResources holder;
  holder.AddStyle("look", PressButtonStyle);
  f.layer->SetStyle(&holder);
  // outer (hidden) holds a button and inner (hidden), which holds another.
  auto* outer = new TvxLayout;
  outer->SetVisible(false);
  auto* direct = new TvxSpeedButton;
  direct->SetResource("look");
  direct->SetParent(outer);
  auto* inner = new TvxLayout;
  inner->SetVisible(false);
  inner->SetParent(outer);
  auto* deep = new TvxSpeedButton;
  deep->SetResource("look");
  deep->SetParent(inner);
  // A shown control beside them in the same subtree is built as it joins.
  auto* root = new TvxLayout;
  auto* shown = new TvxSpeedButton;
  shown->SetResource("look");
  shown->SetParent(root);
  outer->SetParent(root);
  root->SetParent(f.layer);
  EXPECT_NE(shown->StyleRoot(), nullptr);
  EXPECT_EQ(direct->StyleRoot(), nullptr);
  EXPECT_EQ(deep->StyleRoot(), nullptr);
  inner->SetVisible(true);  // outer still hides it
  EXPECT_EQ(deep->StyleRoot(), nullptr);
  outer->SetVisible(true);
  EXPECT_NE(direct->StyleRoot(), nullptr);
  EXPECT_NE(deep->StyleRoot(), nullptr);
  // Hidden again and shown again under a hidden ancestor: nothing is lost.
  inner->SetVisible(false);
  outer->SetVisible(false);
  inner->SetVisible(true);
  outer->SetVisible(true);
  EXPECT_NE(deep->StyleRoot(), nullptr);
  EXPECT_EQ(f.scene->FrameCount(), 0);

  // A control under the pointer that takes a name while its page is hidden: the tree comes
  // with the page and shows the hover look at once.
  auto* page = f.Add<TvxLayout>();
  page->SetBounds(100, 0, 100, 100);
  auto* b = f.Add<TvxSpeedButton>(page);
  b->SetBounds(10, 10, 60, 30);
  f.scene->PointerMove({120, 20});
  ASSERT_TRUE(b->IsMouseOver());
  page->SetVisible(false);
  b->SetResource("look");
  EXPECT_EQ(b->StyleRoot(), nullptr);
  page->SetVisible(true);
  ASSERT_NE(b->StyleRoot(), nullptr);
  auto* back = b->FindStyleResource<TvxRectangle>("background");
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->Opacity(), 0.4f);
  EXPECT_EQ(f.scene->RunningAnimations(), 0);
  EXPECT_EQ(f.scene->FrameCount(), 0);
}

// The layer's holder may be set, or filled, after its controls joined the scene.
TEST(Styles, AHolderSetOrFilledLaterGivesItsLooks) {
  SceneFixture f;
  auto* b = f.Add<TvxSpeedButton>();
  b->SetResource("btnStyleWhite");
  EXPECT_EQ(b->StyleRoot(), nullptr);  // nobody knows the name yet
  TvxResources holder;
  f.layer->SetStyle(&holder);
  holder.AddStyle("btnStyleWhite", FadingButtonStyle);
  f.scene->RenderToImage();
  EXPECT_NE(b->FindStyleResource("background"), nullptr);
  TvxResources other;
  other.AddStyle("btnStyleWhite", [] {
    auto* root = new TvxLayout;
    auto* track = new TvxRectangle;
    track->SetStyleName("track");
    track->SetParent(root);
    return static_cast<TvxVisualObject*>(root);
  });
  f.layer->SetStyle(&other);  // the same name from another holder: that holder's look
  EXPECT_EQ(b->FindStyleResource("background"), nullptr);
  EXPECT_NE(b->FindStyleResource("track"), nullptr);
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

// A button turned off draws at 40 % of its look, back in full when turned on; a button whose
// parent is turned off (a page during a switch) keeps its look.
TEST(Styles, AButtonTurnedOffDrawsDimmed) {
  SceneFixture f;
  TvxResources holder;
  holder.AddPainter("solid", [](QPainter& p, const QRectF& r, TvxVisualObject&) {
    p.fillRect(r, QColor(0, 0, 0xFF));
  });
  f.layer->SetStyle(&holder);
  auto* page = f.Add<TvxLayout>();
  page->SetBounds(0, 0, 200, 100);
  auto* b = f.Add<TvxBitmapButton>(page);
  b->SetBounds(10, 10, 40, 40);
  b->SetResource("solid");
  auto alpha = [&] { return qAlpha(f.scene->RenderToImage().convertToFormat(QImage::Format_ARGB32).pixel(30, 30)); };
  EXPECT_EQ(alpha(), 255);
  b->SetEnabled(false);
  EXPECT_NEAR(alpha(), 102, 2);
  b->SetEnabled(true);
  EXPECT_EQ(alpha(), 255);
  page->SetEnabled(false);
  EXPECT_EQ(alpha(), 255);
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
