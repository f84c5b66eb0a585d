// The object tree: parenting, drawing order, freeing a subtree, binding lookup, property
// paths, and opacity and visibility passed down to children.
#include "SceneFixture.h"

#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

#include <gtest/gtest.h>

TEST(ObjectTree, ParentingKeepsOrderAndFreeingFreesTheSubtree) {
  auto* root = new TvxLayout;
  auto* a = new TvxRectangle;
  auto* b = new TvxText;
  auto* c = new TvxText;
  a->SetParent(root);
  b->SetParent(root);
  c->SetParent(a);
  ASSERT_EQ(root->ChildrenCount(), 2);
  EXPECT_EQ(root->Children(0), a);
  EXPECT_EQ(root->Children(1), b);
  EXPECT_EQ(b->Index(), 1);
  // BringToFront moves a to the end of root's child list, so with two children it goes from index
  // 0 to index 1 and b drops to 0.
  a->BringToFront();
  EXPECT_EQ(root->Children(1), a);

  // The weak handles test false once their object is freed, so the freeing of a subtree can be
  // checked without touching freed memory.
  TvxWeak<TvxText> wc(c), wb(b);
  TvxWeak<TvxRectangle> wa(a);
  delete a;  // leaves root, takes c along
  EXPECT_FALSE(wa);
  EXPECT_FALSE(wc);
  ASSERT_EQ(root->ChildrenCount(), 1);
  EXPECT_EQ(root->Children(0), b);
  // Deleting root frees b, the one child left, which wb then reports.
  delete root;
  EXPECT_FALSE(wb);
}

TEST(ObjectTree, AnObjectCannotBecomeItsOwnDescendant) {
  TvxLayout root;
  auto* child = new TvxLayout;
  child->SetParent(&root);
  // This would make root a child of its own child; the call must leave both parents as they were,
  // so no cycle forms.
  root.SetParent(child);
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_EQ(child->Parent(), &root);
}

TEST(BindingLookup, DepthFirstWithoutCaseFirstMatchWins) {
  TvxLayout row;
  auto* l1 = new TvxLayout;
  l1->SetParent(&row);
  auto* deep = new TvxText;
  deep->SetBindingName("caption");
  deep->SetText("deep");
  deep->SetParent(l1);
  auto* later = new TvxText;
  later->SetBindingName("CAPTION");
  later->SetText("later");
  later->SetParent(&row);

  // The search is depth-first and ignores case: l1 is child 0, so deep ("caption") is met before
  // later ("CAPTION"), even though later sits nearer to row.
  EXPECT_EQ(row.FindBinding("Caption"), deep);  // the first child's subtree comes first
  EXPECT_EQ(row.Binding("caption"), "deep");
  EXPECT_EQ(row.FindBinding("nothing"), nullptr);
  // An unknown name gives a null object from FindBinding and an empty text from Binding.
  EXPECT_EQ(row.Binding("nothing"), "");
  // SetBinding uses the same lookup, so it writes into deep's text and leaves later's alone.
  row.SetBinding("Caption", "changed");
  EXPECT_EQ(deep->Text(), "changed");
  // The object itself is looked at first.
  row.SetBindingName("caption");
  EXPECT_EQ(row.FindBinding("caption"), &row);
}

TEST(PropertyPaths, MatchWithoutCaseAndRejectUnknownPaths) {
  TvxRectangle r;
  // Dotted paths reach into members of the object, and case is ignored in every segment of the
  // path.
  EXPECT_TRUE(r.SetFloatProperty("position.x", 12));
  EXPECT_TRUE(r.SetFloatProperty("POSITION.Y", 7));
  EXPECT_TRUE(r.SetFloatProperty("Opacity", 0.25f));
  // Colours are alpha first, 0xAARRGGBB, so 0xFF112233 is an opaque colour and reads back as
  // "#FF112233".
  EXPECT_TRUE(r.SetColorProperty("fill.color", 0xFF112233));
  EXPECT_FLOAT_EQ(r.Position().X, 12);
  EXPECT_FLOAT_EQ(r.Position().Y, 7);
  EXPECT_FLOAT_EQ(r.Opacity(), 0.25f);
  EXPECT_EQ(r.Fill().ColorText(), "#FF112233");
  float v = 0;
  // A known head with an unknown member fails just as an unknown name does; v is only the output
  // for a path that exists.
  EXPECT_FALSE(r.GetFloatProperty("Position.Q", v));
  EXPECT_FALSE(r.SetFloatProperty("Nonsense", 1));
}

TEST(ColourTexts, ReadAndWriteAlphaFirst) {
  bool ok = false;
  EXPECT_EQ(vgColorFromText("#C8F5CD7B", &ok), 0xC8F5CD7Bu);
  EXPECT_TRUE(ok);
  EXPECT_EQ(vgColorFromText("#FFffffff"), 0xFFFFFFFFu);
  // Six hex digits carry no alpha and read as opaque, FF; a colour name such as "red" is not
  // parsed, gives 0 and sets ok to false.
  EXPECT_EQ(vgColorFromText("#808080"), 0xFF808080u);
  EXPECT_EQ(vgColorFromText("red", &ok), 0u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vgColorToText(0xFFFFA500), "#FFFFA500");
  EXPECT_EQ(vgColorToText(0), "#00000000");
  // Each of the four channels runs from 0x00 to 0xFF, and halfway is 127.5, which comes out as
  // 0x80 in every channel.
  EXPECT_EQ(vgInterpolateColor(0x00000000, 0xFFFFFFFF, 0.5f), 0x80808080u);
}

TEST(Inheritance, OpacityMultipliesAndHiddenParentsHideChildren) {
  SceneFixture f;
  auto* page = f.Add<TvxRectangle>();
  auto* panel = f.Add<TvxRectangle>(page);
  auto* text = f.Add<TvxText>(panel);
  page->SetOpacity(0.5f);
  panel->SetOpacity(0.5f);
  text->SetOpacity(0.8f);
  // The opacities multiply down the chain: 0.5 × 0.5 × 0.8 = 0.2.
  EXPECT_FLOAT_EQ(text->AbsoluteOpacity(), 0.2f);
  EXPECT_TRUE(text->IsVisibleEffective());
  page->SetVisible(false);
  // Visible and Enabled keep the object's own flag; IsVisibleEffective and AbsoluteEnabled also
  // take its ancestors into account.
  EXPECT_TRUE(text->Visible());
  EXPECT_FALSE(text->IsVisibleEffective());
  page->SetVisible(true);
  page->SetEnabled(false);
  EXPECT_TRUE(text->Enabled());
  EXPECT_FALSE(text->AbsoluteEnabled());
}

TEST(EventSlots, HoldAnyCallableAndPassReferencesThrough) {
  TvxRectangle r;
  EXPECT_FALSE(r.OnClick);
  int calls = 0;
  r.OnClick = [&](TvxObject* s) { EXPECT_EQ(s, &r); ++calls; };
  ASSERT_TRUE(r.OnClick);
  // The copy keeps its own callable after the slot is cleared, so calling it still reaches the
  // lambda and calls becomes 1.
  auto copy = r.OnClick;  // a copy of its own
  r.OnClick = nullptr;
  EXPECT_FALSE(r.OnClick);
  copy(&r);
  EXPECT_EQ(calls, 1);
  // Key and character are passed by reference, so a handler can change or swallow them; the caller
  // sees key 0 and 'x'.
  r.OnKeyUp = TKeyEvent([](TvxObject*, uint16_t& key, QChar& ch, TShiftState) {
    key = 0;
    ch = QChar('x');
  });
  uint16_t key = vk::Return;
  QChar ch;
  r.OnKeyUp(&r, key, ch, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(ch, QChar('x'));
  r.OnKeyUp = TKeyEvent();  // an empty function clears the slot
  EXPECT_FALSE(r.OnKeyUp);
}
