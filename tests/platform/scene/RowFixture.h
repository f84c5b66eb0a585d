// A play-list row of eleven objects under one item, built the way the player builds it:
// each object created without owner and parented at once. Shared by the layout and gallery
// tests and by the scene benchmark.
#pragma once
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

// The row's item type is a template parameter: it must take the setters called on r.item below and
// convert to TvxVisualObject* so that it can fill slot 0.
template <class Item>
struct PlayListRow {
  Item* item = nullptr;
  TvxVisualObject* parts[12] = {};  // 0 is the item, 1 to 11 its objects in creation order
};

template <class Item>
PlayListRow<Item> BuildPlayListRow(TvxObject* list, float width, const QString& title,
                                   const QString& singer, const QImage& deletePicture = QImage()) {
  PlayListRow<Item> r;
  r.item = new Item;
  r.item->SetParent(list);
  r.item->SetHeight(50);
  // A width of zero or less leaves the item's width as Item sets it.
  if (width > 0) r.item->SetWidth(width);
  r.item->SetPadding(0, 5, 0, 0);
  r.item->SetHitTest(false);
  r.item->SetDragDisableHighlight(true);
  r.parts[0] = r.item;
  // make parents o to the object already in slot in, then records it in slot no. It returns o with
  // its own type, so the caller keeps that type's setters. The slot named by in must be filled
  // before the call, so a parent always has a lower number than its children.
  auto make = [&](int no, auto* o, int in) {
    o->SetParent(r.parts[in]);
    r.parts[no] = o;
    return o;
  };
  // The resulting tree: 1 fills the item and 2 fills 1. Under 2 sit 3 (left, 25 wide, holding
  // image 4) and 5 (client). Under 5 sit 6 (left, 356 wide, holding texts 7 to 9) and the hidden
  // 10, which holds button 11.
  auto* l1 = make(1, new TvxLayout, 0);
  l1->SetAlign(vaClient);
  auto* back = make(2, new TvxRectangle, 1);
  back->SetBindingName("backcolor");
  back->SetAlign(vaClient);
  back->Fill().SetColor(0);
  back->Stroke().SetColor(0);
  back->SetHitTest(false);
  auto* l3 = make(3, new TvxLayout, 2);
  l3->SetPadding(5, 0, 3, 0);
  l3->SetAlign(vaLeft);
  l3->SetWidth(25);
  auto* img = make(4, new TvxImage, 3);
  img->SetBindingName("playState");
  img->SetTag(0);
  img->SetAlign(vaClient);
  make(5, new TvxLayout, 2)->SetAlign(vaClient);
  auto* l6 = make(6, new TvxLayout, 5);
  l6->SetAlign(vaLeft);
  l6->SetWidth(356);
  auto* caption = make(7, new TvxText, 6);
  caption->SetBindingName("caption");
  caption->SetVisible(false);
  caption->SetHitTest(false);
  caption->SetVertTextAlign(vgTextAlignCenter);
  caption->SetHorzTextAlign(vgTextAlignNear);
  caption->Fill().SetColorText("#FFffffff");
  // Title "A" and singer "B" give "A - B". The hint repeats that text, while the tag keeps the
  // title alone.
  caption->SetText(title + " - " + singer);
  caption->SetHint(caption->Text());
  caption->SetShowHint(true);
  caption->SetWordWrap(false);
  caption->SetTagString(title);
  auto* t = make(8, new TvxText, 6);
  t->SetBindingName("title");
  t->Fill().SetColorText("#FFffffff");
  t->SetVertTextAlign(vgTextAlignCenter);
  t->SetHorzTextAlign(vgTextAlignNear);
  t->SetAlign(vaTop);
  t->SetHeight(30);
  t->SetFontSize(15);
  t->SetFontStyle(vgFontBold);
  t->SetHitTest(false);
  t->SetText(title);
  t->SetWordWrap(false);
  auto* s = make(9, new TvxText, 6);
  s->SetBindingName("songer");
  s->Fill().SetColorText("#FFffffff");
  s->SetVertTextAlign(vgTextAlignCenter);
  s->SetHorzTextAlign(vgTextAlignNear);
  s->SetAlign(vaClient);
  s->SetHitTest(false);
  s->SetText(singer);
  s->SetWordWrap(false);
  auto* lou = make(10, new TvxLayout, 5);
  lou->SetBindingName("loubtn");
  lou->SetVisible(false);
  lou->SetAlign(vaClient);
  lou->SetWidth(30);
  auto* btn = make(11, new TvxBitmapButton, 10);
  btn->SetWidth(20);
  btn->SetHeight(20);
  btn->SetAlign(vaRight);
  btn->SetResource("btnStyleBlack");
  btn->SetBitmapLayout(vgGlyphCenter);
  btn->SetHint(QStringLiteral("删除歌曲"));
  btn->SetShowHint(true);
  // When the caller passes no picture, the default empty QImage is handed on unchanged.
  btn->SetBitmap(deletePicture);
  return r;
}
