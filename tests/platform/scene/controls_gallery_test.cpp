// Renders each control in its default look to a picture in the build folder (for people to
// look at), with a few pixel checks that the pictures show what they should.
#include "SceneFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxHudCheckBox.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/scene/controls/TvxStringListBox.h"
#include "platform/scene/controls/TvxTrackBar.h"

#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The backdrop fills the client area with a fixed dark colour and no stroke, so every picture has
// the same solid ground and the pixel checks compare against a known colour.
struct Gallery : SceneFixture {
  Gallery(int w, int h) : SceneFixture(w, h) {
    auto* back = Add<TvxRectangle>();
    back->SetAlign(vaClient);
    back->Fill().SetColor(0xFF2B3A4A);
    back->Stroke().SetKind(vgBrushNone);
  }
  // Renders the scene, creates the gallery folder if it is missing, and writes controls-<name>.png
  // there. A failed write is a non-fatal expectation failure, and the image is still returned for
  // the pixel checks.
  QImage Save(const char* name) {
    QImage img = scene->RenderToImage();
    QDir().mkpath(ZOLTA_SCENE_GALLERY_DIR);
    EXPECT_TRUE(img.save(QString(ZOLTA_SCENE_GALLERY_DIR "/controls-%1.png").arg(name)));
    return img;
  }
};

// Truncates to whole pixels, e.g. x = 10 + 178 * 0.2 = 45.6 reads column 45.
QRgb At(const QImage& img, double x, double y) { return img.pixel(int(x), int(y)); }

TEST(ControlsGallery, ListBoxes) {
  Gallery g(360, 180);
  auto* list = g.Add<TvxStringListBox>();
  list->SetBounds(10, 10, 160, 160);
  list->SetFontColor(vcWhite);
  list->SetTextAlign(vgTextAlignNear);
  for (int i = 0; i < 12; ++i) list->Add(QString::fromUtf8("第 %1 首歌").arg(i + 1));
  list->SetItemIndex(2);
  auto* small = g.Add<TvxStringListBox>();
  small->SetBounds(190, 10, 160, 100);
  small->SetUseSmallScrollBars(true);
  small->SetFontColor(vcWhite);
  for (int i = 0; i < 30; ++i) small->Add(QString("row %1").arg(i));
  small->SetScrollPosition(200);
  QImage img = g.Save("listbox");
  // The selected row shows the selection colour behind its text.
  QColor sel = QColor::fromRgba(At(img, 150, 10 + 1 + 19 * 2 + 3));
  EXPECT_GT(sel.blue(), sel.red());
}

TEST(ControlsGallery, TextBoxCheckBoxAndBars) {
  Gallery g(360, 150);
  auto* text = g.Add<TvxHudTextBox>();
  text->SetBounds(10, 10, 210, 27.5f);
  text->SetText(QString::fromUtf8("输入搜索歌曲名"));
  text->SetFocus();
  text->SetSelection(2, 2);
  auto* check = g.Add<TvxHudCheckBox>();
  check->SetBounds(10, 50, 136, 31.5f);
  check->SetText(QString::fromUtf8("设置开机启动"));
  check->SetIsChecked(true);
  auto* bar = g.Add<TvxProgressBar>();
  bar->SetBounds(10, 95, 178, 14);
  bar->SetValue(40);
  auto* up = g.Add<TvxProgressBar>();
  up->SetBounds(240, 10, 14, 100);
  up->SetOrientation(vgVertical);
  up->SetValue(70);
  auto* track = g.Add<TvxTrackBar>();
  track->SetBounds(280, 10, 10, 71.5f);
  track->SetOrientation(vgVertical);
  track->SetValue(30);
  auto* htrack = g.Add<TvxTrackBar>();
  htrack->SetBounds(10, 120, 178, 15);
  htrack->SetValue(60);
  // Advances the scene clock past the 0.15 s the check box test needs for its mark to finish
  // fading in, so the picture shows the settled look.
  g.Run(0.2);
  QImage img = g.Save("editors");
  // The progress indicator covers 40 % of the bar and not more.
  QColor inside = QColor::fromRgba(At(img, 10 + 178 * 0.2, 102));
  QColor beyond = QColor::fromRgba(At(img, 10 + 178 * 0.7, 102));
  EXPECT_GT(inside.blue(), beyond.blue() + 60);
}

TEST(ControlsGallery, MessagePopup) {
  Gallery g(520, 315);
  auto* top = g.Add<TvxRectangle>();
  top->SetBounds(0, 0, 520, 44.5f);
  top->Fill().SetColor(0xFF1B2530);
  auto* pop = g.Add<TvxMessagePopup>();
  pop->SetSize(520, 210);
  pop->SetPlacementTarget(top);
  pop->SetVerticalOffset(8);
  auto* ok = g.Add<TvxSpeedButton>(pop);
  ok->SetBounds(334, 153.5f, 62, 24.5f);
  ok->SetText(QString::fromUtf8("确定"));
  ok->SetModalResult(mrYes);
  QImage shot;
  // ShowModal blocks in its own event loop. This zero-delay timer fires inside that loop once the
  // popup is up, saves the picture, then clicks OK, whose mrYes ends the loop.
  QTimer::singleShot(0, [&] {
    shot = g.Save("popup");
    g.scene->Click(ok->LocalToAbsolute(ok->LocalRect().center()));
  });
  EXPECT_EQ(pop->ShowModal(), mrYes);
  // A null picture means the timer never fired before ShowModal returned.
  ASSERT_FALSE(shot.isNull());
  // The panel starts right below the top bar, after its offset.
  EXPECT_NE(At(shot, 260, 50), At(shot, 260, 56));
}

}  // namespace
