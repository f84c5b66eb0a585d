// One picture per style of the main window's set, in the build folder, for people to look at:
// each control at rest and (where the style has one) under the pointer.
#include "StylesFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/controls/TvxHudCheckBox.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/scene/controls/TvxStringListBox.h"
#include "platform/scene/controls/TvxTrackBar.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A white note on a clear ground, standing in for a button picture.
QImage Note(int size) {
  // Premultiplied ARGB filled with transparent, so only the drawn strokes are opaque.
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen is a tenth of the size wide: 3.2 for a 32-pixel note.
  p.setPen(QPen(Qt::white, size / 10.0));
  p.setBrush(Qt::white);
  // A filled head at x 0.2..0.5 and y 0.6..0.85 of the size, a stem at x 0.5 from 0.72 up to 0.15,
  // and a flag from the stem's top to (0.8, 0.3).
  p.drawEllipse(QRectF(size * 0.2, size * 0.6, size * 0.3, size * 0.25));
  p.drawLine(QPointF(size * 0.5, size * 0.72), QPointF(size * 0.5, size * 0.15));
  p.drawLine(QPointF(size * 0.5, size * 0.15), QPointF(size * 0.8, size * 0.3));
  return img;
}

// Two copies of a button: at rest and with the pointer over it after its fade.
void ButtonPair(const char* style, TvxButton* (*make)(StylesFixture&)) {
  // Both copies share one 260 by 70 scene; the maker runs twice, so each call must add a new
  // button.
  StylesFixture f(260, 70);
  TvxButton* a = make(f);
  TvxButton* b = make(f);
  a->SetPosition(15, 15);
  b->SetPosition(140, 15);
  // Rendered before the pointer moves, so the second copy's hover starts from the styled resting
  // look.
  f.Render();
  f.scene->PointerMove(f.Centre(b));
  // 0.3 s lets the hover fade finish before the picture is saved.
  f.Run(0.3);
  // Save returns the picture it wrote; a null image fails the test.
  EXPECT_FALSE(f.Save(style).isNull());
}

// Each style gets its own ButtonPair scene and a picture named after the style.
TEST(StylesGallery, Buttons) {
  ButtonPair("btnStyleWhite", [](StylesFixture& f) -> TvxButton* {
    auto* b = f.Add<TvxBitmapButton>();
    b->SetSize(107, 32.5f);
    b->SetText(QString::fromUtf8("清空列表"));
    b->SetResource("btnStyleWhite");
    return b;
  });
  ButtonPair("btnStyleBlack", [](StylesFixture& f) -> TvxButton* {
    auto* b = f.Add<TvxBitmapButton>();
    b->SetSize(40, 40);
    b->SetBitmap(Note(32));
    // The 32-pixel note sits in a 40 by 40 button, leaving room around it.
    b->SetBitmapSize(32);
    b->SetResource("btnStyleBlack");
    return b;
  });
  ButtonPair("btnStyleEffect", [](StylesFixture& f) -> TvxButton* {
    auto* b = f.Add<TvxBitmapButton>();
    b->SetSize(52, 40);
    b->SetBitmap(Note(36));
    b->SetBitmapSize(36);
    b->SetResource("btnStyleEffect");
    return b;
  });
  ButtonPair("msgButtonStyle", [](StylesFixture& f) -> TvxButton* {
    auto* b = f.Add<TvxSpeedButton>();
    b->SetSize(62, 24.5f);
    b->SetText(QString::fromUtf8("确定"));
    b->SetResource("msgButtonStyle");
    return b;
  });
}

TEST(StylesGallery, ListBoxAndScrollBars) {
  StylesFixture f(420, 120);
  // Two lists, 205 units apart: the left one with normal scroll bars, the right one with small
  // ones.
  for (int k = 0; k < 2; ++k) {
    auto* list = f.Add<TvxStringListBox>();
    list->SetBounds(10 + k * 205, 10, 195, 100);
    list->SetResource("musicListBoxStyle1");
    list->SetUseSmallScrollBars(k == 1);
    list->SetFontColor(vcWhite);
    list->SetTextAlign(vgTextAlignNear);
    // Twelve rows overflow 100 units of height, so both lists show their vertical bars.
    for (int i = 0; i < 12; ++i) list->Add(QString::fromUtf8("第 %1 首 - 歌手").arg(i + 1));
    list->SetItemIndex(1);
  }
  f.Render();
  EXPECT_FALSE(f.Save("musicListBoxStyle1").isNull());
}

TEST(StylesGallery, ProgressAndVolume) {
  StylesFixture f(260, 100);
  auto* bar = f.Add<TvxProgressBar>();
  bar->SetBounds(10, 20, 178, 14);
  bar->SetResource("musicProgressStyle1");
  bar->SetValue(60);
  // A vertical bar in the same style, so the picture also shows the style's vertical parts.
  auto* up = f.Add<TvxProgressBar>();
  up->SetBounds(200, 10, 14, 80);
  up->SetOrientation(vgVertical);
  up->SetResource("musicProgressStyle1");
  up->SetValue(60);
  auto* vol = f.Add<TvxTrackBar>();
  vol->SetBounds(230, 10, 10, 71.5f);
  vol->SetOrientation(vgVertical);
  vol->SetValue(30);
  vol->SetResource("musicTrack_vs");
  f.Render();
  f.Run(1.2);  // the band stands a little into the indicator
  EXPECT_FALSE(f.Save("musicProgressStyle1").isNull());
  // With the pointer on the thumb for 0.2 s, the second picture shows the lightened thumb; the
  // slider test finds that fade done within 0.11 s.
  f.scene->PointerMove(f.Centre(vol->Thumb()));
  f.Run(0.2);
  EXPECT_FALSE(f.Save("musicTrack_vs").isNull());
}

TEST(StylesGallery, TextBoxCheckBoxAndLabel) {
  StylesFixture f(320, 130);
  auto* text = f.Add<TvxHudTextBox>();
  text->SetBounds(10, 10, 210, 27.5f);
  text->SetText(QString::fromUtf8("输入搜索歌曲名"));
  text->SetResource("HudTextBox1Style1");
  auto* check = f.Add<TvxHudCheckBox>();
  check->SetBounds(10, 50, 136, 31.5f);
  check->SetText(QString::fromUtf8("设置开机启动"));
  check->SetResource("checkAutoStartStyle1");
  // Checked before the first render, so the mark shows in the picture.
  check->SetIsChecked(true);
  auto* label = f.Add<TvxHudLabel>();
  label->SetBounds(10, 85, 300, 40);
  label->SetText(QString::fromUtf8("适当吐槽 轻喷即可 欢迎骚扰"));
  label->SetFontSize(18);
  f.Render();
  // The click focuses the text box so its glow is in the picture; 0.2 s also lets any fade finish.
  f.scene->Click(f.Centre(text));
  f.Run(0.2);
  // One picture covers all three styles, named after each of them.
  EXPECT_FALSE(f.Save("checkAutoStartStyle1-HudTextBox1Style1-hudlabelstyle").isNull());
}

}  // namespace
