// A gallery of the scene's own objects, one picture per kind, written to the build folder's
// scene-gallery/ for people to look at. Each picture must be written and show something.
#include "Gallery.h"
#include "RowFixture.h"
#include "SceneFixture.h"

#include "platform/scene/TvxEffect.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

// Draws a right-pointing triangle on a transparent square. Its corners are fractions of size, so
// the icon scales with it: at size 80 they fall at (24, 16), (64, 40) and (24, 64).
QImage PlayIcon(int size, QColor c) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(size * 0.3, size * 0.2);
  path.lineTo(size * 0.8, size * 0.5);
  path.lineTo(size * 0.3, size * 0.8);
  path.closeSubpath();
  p.fillPath(path, c);
  return img;
}

// Builds a square of two by two cells. The whole image is filled first, then two diagonal cells
// are painted over, so the other two keep the first fill. Checker(30) is 60 by 60.
QImage Checker(int cell) {
  QImage img(cell * 2, cell * 2, QImage::Format_ARGB32);
  img.fill(QColor(0x40, 0x60, 0x90));
  QPainter p(&img);
  p.fillRect(0, 0, cell, cell, QColor(0xF5, 0xCD, 0x7B));
  p.fillRect(cell, cell, cell, cell, QColor(0xF4, 0x90, 0x90));
  return img;
}

// A dark backdrop so light objects show.
TvxRectangle* Backdrop(SceneFixture& f) {
  // vaClient makes the rectangle fill the layer. Realign is called here so the backdrop has its
  // size before other objects are added to it.
  auto* b = f.Add<TvxRectangle>();
  b->SetAlign(vaClient);
  b->Fill().SetColor(0xFF2A2D34);
  b->Stroke().SetKind(vgBrushNone);
  f.layer->Realign();
  return b;
}

// SaveGalleryPicture gives an empty path when nothing was written. The 500-byte floor checks that
// a file exists and is not near-empty. The ASSERT returns from Save only, not from the calling
// test.
void Save(SceneFixture& f, const QString& name) {
  const QString path = SaveGalleryPicture(name, f.scene->RenderToImage());
  ASSERT_FALSE(path.isEmpty()) << name.toStdString();
  EXPECT_GT(QFileInfo(path).size(), 500);
}

}  // namespace

// Five 90 by 90 squares are placed 105 apart on the backdrop, each with its own fill and stroke.
TEST(Gallery, Shapes) {
  SceneFixture f(560, 140);
  TvxRectangle* bg = Backdrop(f);
  auto shape = [&](float x, auto setup) {
    auto* r = f.Add<TvxRectangle>(bg);
    r->SetBounds(x, 20, 90, 90);
    setup(r);
  };
  shape(20, [](TvxRectangle* r) { r->Fill().SetColorText("#FFD6D6D6"); r->Stroke().SetKind(vgBrushNone); });
  shape(125, [](TvxRectangle* r) { r->Fill().SetColorText("#C8F5CD7B"); r->SetRadius(8); r->Stroke().SetColorText("#80FFFFFF"); r->SetStrokeThickness(2); });
  shape(230, [](TvxRectangle* r) { r->Fill().SetGradient(0x82000000, 0x20FFFFFF); r->Stroke().SetColorText("#80FFFFFF"); });
  // A 90-pixel checker in a 90-pixel square, set with vgWrapTileStretch.
  shape(335, [](TvxRectangle* r) { r->Fill().SetBitmap(Checker(45), vgWrapTileStretch); });
  // Cells of 10 give a 20-pixel tile that repeats. A radius of 45 on a 90 square rounds it into a
  // circle.
  shape(440, [](TvxRectangle* r) { r->Fill().SetBitmap(Checker(10), vgWrapTile); r->SetRadius(45); });
  Save(f, "shapes");
}

TEST(Gallery, PicturesFittedStretchedTiled) {
  SceneFixture f(420, 140);
  TvxRectangle* bg = Backdrop(f);
  // Each of the four modes gets its own 80 by 100 frame. The tile case (i == 2) uses 8-pixel cells
  // so that its repeats show inside the frame.
  const TvxImageWrap modes[] = {vgImageFit, vgImageStretch, vgImageTile, vgImageOriginal};
  for (int i = 0; i < 4; ++i) {
    auto* frame = f.Add<TvxRectangle>(bg);
    frame->SetBounds(20 + i * 100.0f, 20, 80, 100);
    frame->Fill().SetColor(0xFF404040);
    auto* img = f.Add<TvxImage>(frame);
    img->SetAlign(vaClient);
    img->SetBitmap(Checker(i == 2 ? 8 : 30));
    img->SetWrapMode(modes[i]);
  }
  Save(f, "pictures");
}

TEST(Gallery, TextsAlignedBoldWrappedAndChinese) {
  SceneFixture f(520, 200);
  TvxRectangle* bg = Backdrop(f);
  const TvxTextAlign aligns[] = {vgTextAlignNear, vgTextAlignCenter, vgTextAlignFar};
  for (int i = 0; i < 3; ++i) {
    auto* frame = f.Add<TvxRectangle>(bg);
    frame->SetBounds(10 + i * 170.0f, 10, 160, 60);
    frame->Fill().SetKind(vgBrushNone);
    frame->Stroke().SetColorText("#80FFFFFF");
    auto* t = f.Add<TvxText>(frame);
    t->SetAlign(vaClient);
    t->Fill().SetColorText("#FFE0E0E0");
    t->SetHorzTextAlign(aligns[i]);
    // One value sets both horizontal and vertical alignment, so the three frames show the text
    // near, centred and far in both directions.
    t->SetVertTextAlign(aligns[i]);
    t->SetText(i == 1 ? QStringLiteral("云歌库") : QStringLiteral("Text"));
  }
  auto* bold = f.Add<TvxText>(bg);
  bold->SetBounds(10, 80, 250, 30);
  bold->SetFontSize(15);
  bold->SetFontStyle(vgFontBold);
  bold->Fill().SetColor(vcWhite);
  bold->SetHorzTextAlign(vgTextAlignNear);
  bold->SetText(QStringLiteral("未知歌曲 - 未知歌手"));
  auto* wrap = f.Add<TvxText>(bg);
  wrap->SetBounds(270, 80, 240, 110);
  wrap->Fill().SetColorText("#FFEFFA18");
  // The text is longer than 240 wide, so with word wrap on it runs over several lines inside the
  // 110-high box.
  wrap->SetWordWrap(true);
  wrap->SetText(QStringLiteral("A long text wraps at word ends inside its rectangle 适当吐槽 轻喷即可 欢迎骚扰"));
  auto* label = f.Add<TvxHudLabel>(bg);
  label->SetBounds(10, 120, 250, 40);
  label->SetFontSize(18);
  label->SetText(QStringLiteral("设置播放器背景"));
  Save(f, "texts");
}

TEST(Gallery, ButtonsInThePlainLook) {
  SceneFixture f(520, 120);
  TvxRectangle* bg = Backdrop(f);
  // The button with vgGlyphCenter (i == 3) gets no text, so only the picture is centred.
  const TvxButtonLayout layouts[] = {vgGlyphLeft, vgGlyphTop, vgGlyphRight, vgGlyphCenter};
  for (int i = 0; i < 4; ++i) {
    auto* b = f.Add<TvxSpeedButton>(bg);
    b->SetBounds(10 + i * 125.0f, 10, 115, 60);
    b->SetText(i == 3 ? QString() : QStringLiteral("播放"));
    b->SetBitmap(PlayIcon(32, QColor(0x30, 0x30, 0x30)));
    b->SetBitmapSize(24);
    b->SetBitmapLayout(layouts[i]);
  }
  auto* pressed = f.Add<TvxButton>(bg);
  pressed->SetBounds(10, 80, 115, 30);
  pressed->SetText(QStringLiteral("确定"));
  // (60, 95) lies inside the button at 10..125 by 80..110. The picture is saved while the press is
  // held, so the button's pressed look is shown. The release comes after the save.
  f.scene->PointerDown({60, 95});
  Save(f, "buttons");
  f.scene->PointerUp({60, 95});
}

TEST(Gallery, GlowAndShadow) {
  SceneFixture f(320, 140);
  TvxRectangle* bg = Backdrop(f);
  auto* glowing = f.Add<TvxImage>(bg);
  glowing->SetBounds(40, 30, 80, 80);
  glowing->SetBitmap(PlayIcon(80, QColor(0xE0, 0xE0, 0xE0)));
  // The effects are added as children of the objects they decorate.
  auto* glow = f.Add<TvxGlowEffect>(glowing);
  glow->SetGlowColor(0xFFF69E2D);
  glow->SetSoftness(0.2f);
  glow->SetOpacity(0.9f);
  auto* panel = f.Add<TvxRectangle>(bg);
  panel->SetBounds(180, 30, 100, 70);
  panel->Fill().SetColorText("#C8969696");
  panel->Stroke().SetKind(vgBrushNone);
  auto* shadow = f.Add<TvxShadowEffect>(panel);
  shadow->SetDistance(1);
  shadow->SetDirection(45);
  shadow->SetSoftness(0.8f);
  Save(f, "effects");
}

TEST(Gallery, PlayListRows) {
  SceneFixture f(520, 160);
  TvxRectangle* bg = Backdrop(f);
  auto* list = f.Add<TvxLayout>(bg);
  list->SetBounds(0, 0, 520, 160);
  QImage del = PlayIcon(16, QColor(0xF4, 0x90, 0x90));
  // The rows are built at the same place and then moved down 50 and 100. Their parts are reached
  // by the binding names given to FindBinding.
  auto r0 = BuildPlayListRow<TvxLayout>(list, 520, QStringLiteral("夜曲"), QStringLiteral("周杰伦"), del);
  auto r1 = BuildPlayListRow<TvxLayout>(list, 520, QStringLiteral("未知歌曲"), QStringLiteral("未知歌手"), del);
  auto r2 = BuildPlayListRow<TvxLayout>(list, 520, QStringLiteral("Song"), QStringLiteral("Singer"), del);
  r1.item->SetPositionY(50);
  r2.item->SetPositionY(100);
  r0.item->FindBinding<TvxRectangle>("backcolor")->Fill().SetColorText("#FF808080");
  r0.item->FindBinding<TvxImage>("playState")->SetBitmap(PlayIcon(25, Qt::white));
  r2.item->FindBinding<TvxRectangle>("backcolor")->Fill().SetColorText("#FFFFA500");
  // The button is shown on the middle row only.
  r1.item->FindBinding("loubtn")->SetVisible(true);
  Save(f, "list_rows");
}

// Each angle gets its own fixture. Every 280 by 180 render is drawn side by side on one sheet 4 *
// 280 wide. The last one is also moved 300 in depth.
TEST(Gallery, TheLayerTurnedAndMovedInDepth) {
  const float angles[] = {0, 30, 60, 300};
  QImage sheet(4 * 280, 180, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0x10, 0x10, 0x10));
  QPainter p(&sheet);
  for (int i = 0; i < 4; ++i) {
    SceneFixture f(280, 180);
    f.layer->SetSize(240, 150, 8);
    auto* bg = f.Add<TvxRectangle>();
    bg->SetAlign(vaClient);
    bg->Fill().SetBitmap(Checker(30), vgWrapTile);
    f.layer->Realign();
    auto* t = f.Add<TvxText>(bg);
    t->SetAlign(vaClient);
    t->SetFontSize(28);
    t->Fill().SetColor(vcWhite);
    t->SetText(QStringLiteral("设置"));
    f.layer->SetRotateAngleY(angles[i]);
    if (i == 3) f.layer->SetPositionZ(300);
    p.drawImage(i * 280, 0, f.scene->RenderToImage());
  }
  // The painter is ended before the sheet is saved, so all drawing on it is finished.
  p.end();
  ASSERT_FALSE(SaveGalleryPicture("layer_turn", sheet).isEmpty());
}
