// Layout by Align and Padding, with a play-list row of eleven objects as the fixture: each
// part must land where the row's alignments put it.
#include "RowFixture.h"
#include "SceneFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

#include <gtest/gtest.h>

namespace {

QRectF Place(TvxVisualObject* o) {
  return QRectF(o->Position().X, o->Position().Y, o->Width(), o->Height());
}

}  // namespace

TEST(Layout, ARowOfElevenPartsGetsItsPlaces) {
  SceneFixture f(520, 300);
  auto* list = f.Add<TvxLayout>();
  list->SetSize(500, 300);
  PlayListRow<TvxLayout> r = BuildPlayListRow<TvxLayout>(list, 500, "title", "singer");
  f.scene->UpdateScene();

  struct Case {
    int no;
    QRectF place;
  } cases[] = {
      {1, {0, 5, 500, 45}},   // client area below the top padding
      {2, {0, 0, 500, 45}},   // "backcolor" fills it
      {3, {0, 0, 25, 45}},    // the mark column on the left
      {4, {5, 0, 17, 45}},    // "playState" inside the column's padding 5 | 3
      {5, {25, 0, 475, 45}},  // the rest
      {6, {0, 0, 356, 45}},   // the text column
      {8, {0, 0, 356, 30}},   // "title" on top
      {9, {0, 30, 356, 15}},  // "songer" below it
  };
  for (const Case& c : cases) EXPECT_EQ(Place(r.parts[c.no]), c.place) << "part " << c.no;
  // The hidden caption keeps its own place; the hidden "loubtn" is not laid out yet.
  EXPECT_EQ(Place(r.parts[7]), QRectF(0, 0, 50, 50));

  // Shown, "loubtn" takes what the text column leaves and its button sits at its right.
  r.parts[10]->SetVisible(true);
  f.scene->UpdateScene();
  EXPECT_EQ(Place(r.parts[10]), QRectF(356, 0, 119, 45));
  EXPECT_EQ(Place(r.parts[11]), QRectF(99, 0, 20, 45));
  EXPECT_EQ(r.parts[11]->LocalToAbsolute(QPointF(0, 0)), QPointF(480, 5));
  EXPECT_EQ(r.item->FindBinding("Caption"), r.parts[7]);
  EXPECT_EQ(r.item->Binding("CAPTION"), "title - singer");
}

TEST(Layout, KindsAreTakenInOrderWhateverTheChildOrder) {
  SceneFixture f(300, 200);
  auto* box = f.Add<TvxLayout>();
  box->SetSize(300, 200);
  box->SetPadding(10, 10, 10, 10);
  auto* client = f.Add<TvxLayout>(box);
  client->SetAlign(vaClient);
  auto* right = f.Add<TvxLayout>(box);
  right->SetAlign(vaRight);
  right->SetWidth(40);
  auto* bottom = f.Add<TvxLayout>(box);
  bottom->SetAlign(vaBottom);
  bottom->SetHeight(20);
  auto* top = f.Add<TvxLayout>(box);
  top->SetAlign(vaTop);
  top->SetHeight(30);
  auto* center = f.Add<TvxLayout>(box);
  center->SetAlign(vaCenter);
  center->SetSize(10, 10);
  auto* contents = f.Add<TvxLayout>(box);
  contents->SetAlign(vaContents);
  f.scene->UpdateScene();
  EXPECT_EQ(Place(top), QRectF(10, 10, 280, 30));
  EXPECT_EQ(Place(bottom), QRectF(10, 170, 280, 20));
  EXPECT_EQ(Place(right), QRectF(250, 40, 40, 130));
  EXPECT_EQ(Place(client), QRectF(10, 40, 240, 130));
  EXPECT_EQ(Place(center), QRectF(125, 100, 10, 10));
  EXPECT_EQ(Place(contents), QRectF(0, 0, 300, 200));

  // A resize of the container lays the children out again.
  box->SetSize(200, 100);
  f.scene->UpdateScene();
  EXPECT_EQ(Place(client), QRectF(10, 40, 140, 30));
}
