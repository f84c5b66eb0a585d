// Progress bar and track bar: the indicator follows the value, the upright track bar runs
// from Min at the top, tracking fires the change event while the thumb is dragged, and a
// dragged thumb keeps the pointer from the page around it.
#include "SceneFixture.h"

#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/scene/controls/TvxTrackBar.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// A song's position moves the indicator of a bar 178 units long by a unit every 1/178 of the
// song: the ticks between repaint nothing.
TEST(ProgressBar, AValueThatMovesTheIndicatorByNoWholeUnitAsksForNoPaint) {
  SceneFixture f(200, 40);
  auto* bar = f.Add<TvxProgressBar>();
  bar->SetBounds(10, 10, 178, 14);
  bar->SetMax(178000);
  bar->SetValue(10000);
  f.scene->RenderToImage();
  f.scene->show();
  QElapsedTimer t;
  t.start();
  while (f.scene->UpdatePending() && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(f.scene->UpdatePending());
  auto* ind = bar->FindStyleResource<TvxVisualObject>("hindicator");
  ASSERT_NE(ind, nullptr);
  for (float v : {10050.f, 10200.f, 10499.f}) {
    bar->SetValue(v);
    EXPECT_FALSE(f.scene->UpdatePending()) << v;
    EXPECT_FLOAT_EQ(ind->Width(), 10);
  }
  bar->SetValue(10500);  // 10.5 units: the 11th shows
  EXPECT_TRUE(f.scene->UpdatePending());
  EXPECT_FLOAT_EQ(ind->Width(), 11);
  // From nothing to the first sliver and back shows and hides the indicator.
  bar->SetValue(0);
  EXPECT_FALSE(ind->Visible());
  bar->SetValue(1);
  EXPECT_TRUE(ind->Visible());
}

TEST(ProgressBar, IndicatorFollowsTheValueEitherWay) {
  SceneFixture f(200, 100);
  auto* bar = f.Add<TvxProgressBar>();
  bar->SetBounds(10, 10, 178, 14);
  bar->SetMax(200000);
  bar->SetValue(50000);
  f.scene->RenderToImage();
  auto* ind = bar->FindStyleResource<TvxVisualObject>("hindicator");
  ASSERT_NE(ind, nullptr);
  EXPECT_FLOAT_EQ(ind->Width(), 45);  // 44.5 units, drawn in whole ones
  bar->SetValue(300000);  // beyond Max: full
  EXPECT_FLOAT_EQ(ind->Width(), 178);
  bar->SetMax(0);  // an empty range shows nothing
  EXPECT_FLOAT_EQ(bar->Fraction(), 0);
  EXPECT_FALSE(ind->Visible());

  auto* up = f.Add<TvxProgressBar>();
  up->SetBounds(190, 0, 10, 100);
  up->SetOrientation(vgVertical);
  up->SetValue(30);
  f.scene->RenderToImage();
  auto* vind = up->FindStyleResource<TvxVisualObject>("vindicator");
  ASSERT_NE(vind, nullptr);
  EXPECT_FLOAT_EQ(vind->Height(), 30);
  EXPECT_FLOAT_EQ(vind->Position().Y, 70);  // rises from the bottom
}

struct TrackFixture : SceneFixture {
  TrackFixture() : SceneFixture(100, 100) {
    bar = Add<TvxTrackBar>();
    bar->SetBounds(6, 3, 10, 71.5f);
    bar->SetOrientation(vgVertical);
    bar->SetMax(100);
    bar->SetValue(100);
    bar->OnChange = [this](TvxObject*) { values.push_back(bar->Value()); };
    scene->RenderToImage();
  }
  QPointF ThumbCentre() const { return bar->LocalToAbsolute(bar->ThumbRect().center()); }
  TvxTrackBar* bar;
  std::vector<float> values;
};

TEST(TrackBar, UprightThumbDragFiresChangesWhileTracking) {
  TrackFixture f;
  ASSERT_TRUE(f.bar->Tracking());
  // Value 100 (Max) puts the thumb at the bottom.
  EXPECT_NEAR(f.bar->ThumbRect().bottom(), 71.5, 1e-4);
  QPointF p = f.ThumbCentre();
  EXPECT_EQ(f.scene->ObjectAtPoint(p), f.bar->Thumb());
  f.scene->PointerDown(p);
  f.scene->PointerMove(p - QPointF(0, 20));
  f.scene->PointerMove(p - QPointF(0, 40));
  ASSERT_EQ(f.values.size(), 2u);
  EXPECT_NEAR(f.values[0], 100 - 100 * 20 / 61.5, 1e-3);
  EXPECT_NEAR(f.values[1], 100 - 100 * 40 / 61.5, 1e-3);
  f.scene->PointerMove(p - QPointF(0, 500));  // far above: Min
  f.scene->PointerUp(p - QPointF(0, 500));
  EXPECT_FLOAT_EQ(f.bar->Value(), 0);
  EXPECT_NEAR(f.bar->ThumbRect().top(), 0, 1e-4);
}

TEST(TrackBar, WithoutTrackingOneChangeAtTheRelease) {
  TrackFixture f;
  f.bar->SetTracking(false);
  QPointF p = f.ThumbCentre();
  f.scene->PointerDown(p);
  f.scene->PointerMove(p - QPointF(0, 30));
  EXPECT_TRUE(f.values.empty());
  EXPECT_FLOAT_EQ(f.bar->Value(), 100);
  f.scene->PointerUp(p - QPointF(0, 30));
  ASSERT_EQ(f.values.size(), 1u);
  EXPECT_NEAR(f.bar->Value(), 100 - 100 * 30 / 61.5, 1e-3);
}

// The volume slider: dragging its thumb out over the page must not enter the page, whose
// hover trigger hides the slider. Hover follows the pointer again at the release.
TEST(TrackBar, ADraggedThumbKeepsThePointerFromThePage) {
  SceneFixture f(200, 150);
  auto* page = f.Add<TvxRectangle>();
  page->SetBounds(0, 0, 200, 150);
  auto* bar = f.Add<TvxTrackBar>(page);
  bar->SetBounds(20, 20, 10, 80);
  bar->SetOrientation(vgVertical);
  bar->SetValue(50);
  int pageEnters = 0, pageMoves = 0, hides = 0;
  page->OnMouseEnter = [&](TvxObject*) { ++pageEnters; };
  page->OnMouseMove = [&](TvxObject*, TShiftState, float, float, float, float) { ++pageMoves; };
  auto* hide = f.Add<TvxFloatAnimation>(page);
  hide->SetTrigger("IsMouseOver=true");
  hide->SetDuration(0.01f);
  hide->OnFinish = [&](TvxObject*) {
    ++hides;
    bar->SetVisible(false);
  };
  f.scene->RenderToImage();
  TvxVisualObject* thumb = bar->Thumb();
  const QPointF p = thumb->LocalToAbsolute(thumb->LocalRect().center());
  f.scene->PointerMove(p);
  ASSERT_EQ(f.scene->Hovered(), thumb);
  f.scene->PointerDown(p);
  f.scene->PointerMove(p + QPointF(100, -10));  // out over the page
  f.scene->PointerMove(p + QPointF(120, -30));
  f.Run(0.1);
  EXPECT_EQ(pageEnters, 0);
  EXPECT_EQ(pageMoves, 0);
  EXPECT_EQ(hides, 0);
  EXPECT_FALSE(page->IsMouseOver());
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(f.scene->Hovered(), thumb);
  EXPECT_TRUE(thumb->IsMouseOver());
  EXPECT_NEAR(bar->Value(), 50 - 100 * 30 / 70.0, 1e-3);  // the drag goes on
  f.scene->PointerUp(p + QPointF(120, -30));
  EXPECT_FALSE(thumb->IsMouseOver());
  EXPECT_TRUE(page->IsMouseOver());
  EXPECT_EQ(pageEnters, 1);
  f.Run(0.1);
  EXPECT_EQ(hides, 1);
}

TEST(TrackBar, PressOnTheTrackBringsTheThumbThere) {
  TrackFixture f;
  // The middle of the track: the thumb's middle comes under the pointer.
  f.scene->Click(f.bar->LocalToAbsolute(QPointF(5, 35.75)));
  EXPECT_NEAR(f.bar->Value(), 50, 1e-3);
  EXPECT_NEAR(f.bar->ThumbRect().center().y(), 35.75, 1e-3);
}

}  // namespace
