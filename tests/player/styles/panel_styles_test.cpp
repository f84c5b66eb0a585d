// The list, bar, slider, pop-up, text box, check box and label looks of the main window.
#include "StylesFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxEffect.h"
#include "platform/scene/controls/TvxHudCheckBox.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/scene/controls/TvxScrollBar.h"
#include "platform/scene/controls/TvxStringListBox.h"
#include "platform/scene/controls/TvxTrackBar.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Loads the main window's style set into a fresh holder and checks each of the sixteen names two
// ways: lookup by the name as written, and building its tree from the upper-cased name. Creation
// must therefore accept a name in any letter case.
TEST(MainWindowStyles, EveryNamedStyleIsThere) {
  TvxResources holder;
  LoadMainWindowStyles(holder);
  for (const char* name :
       {"btnStyleWhite", "btnStyleBlack", "btnStyleEffect", "musicListBoxStyle1",
        "musicProgressStyle1", "musicTrack_vs", "musicThumb_vs", "MsgPopStyle1", "msgButtonStyle",
        "HudTextBox1Style1", "checkAutoStartStyle1", "hudlabelstyle", "musicListBoxvscrollbar1",
        "musicListBoxhscrollbar1", "musicListBoxvsmallscrollbar1", "musicListBoxhsmallscrollbar1"}) {
    EXPECT_TRUE(holder.HasStyle(name)) << name;
    // The unique_ptr owns the built tree and frees it on each pass, so trees from earlier names do
    // not pile up.
    std::unique_ptr<TvxVisualObject> tree(holder.CreateStyle(QString(name).toUpper()));
    EXPECT_NE(tree, nullptr) << name;
  }
  // The list above has 16 entries, so this fails if the set and MainWindowStyleNames stop agreeing
  // in size.
  EXPECT_EQ(MainWindowStyleNames().size(), 16);
}

TEST(MainWindowStyles, ListBoxMarginsSelectionAndSmallScrollBars) {
  StylesFixture f(260, 120);
  auto* list = f.Add<TvxStringListBox>();
  list->SetBounds(5, 10, 250, 100);
  list->SetResource("musicListBoxStyle1");
  list->SetUseSmallScrollBars(true);
  // Ten rows at 19 units each (as the pixel probes below assume) overflow the 96 units left inside
  // the 2-unit margins, so the vertical bar is expected to show.
  for (int i = 0; i < 10; ++i) list->Add(QString("row %1").arg(i));
  // Index 1 selects the second row, the one probed for the selection colour below.
  list->SetItemIndex(1);
  QImage img = f.Render();
  // Margins of 2: the first row begins 2 units in.
  EXPECT_EQ(list->ItemByPoint(10, 1.5f), nullptr);
  EXPECT_EQ(list->ItemByPoint(10, 2.5f), list->ListItems(0));
  EXPECT_EQ(list->VScrollBar()->Resource(), "musicListBoxvsmallscrollbar1");
  EXPECT_TRUE(list->VScrollBar()->Visible());
  // The selected row shows "#C8F5CD7B" over the backdrop; the clear background shows nothing.
  QColor sel = img.pixelColor(5 + 200, 10 + 2 + 19 + 2);
  // Row 3 is not selected, so its pixel must equal the fixture's backdrop #35495E exactly.
  QColor none = img.pixelColor(5 + 200, 10 + 2 + 19 * 3 + 2);
  EXPECT_EQ(none, QColor(0x35, 0x49, 0x5E));
  // Only lower bounds are checked, because blending the translucent selection over the backdrop
  // leaves the exact value to the renderer.
  EXPECT_GT(sel.red(), 0xC0);
  EXPECT_GT(sel.green(), 0xA0);
  list->SetUseSmallScrollBars(false);
  // The render re-styles the scroll bar, and the resource swap below depends on it; the image
  // itself is not needed.
  f.Render();
  EXPECT_EQ(list->VScrollBar()->Resource(), "musicListBoxvscrollbar1");
}

TEST(MainWindowStyles, ProgressColoursAndTheRunningBand) {
  StylesFixture f(220, 120);
  auto* bar = f.Add<TvxProgressBar>();
  bar->SetBounds(10, 10, 178, 14);
  bar->SetResource("musicProgressStyle1");
  bar->SetValue(50);
  QImage img = f.Render();
  // All four parts exist even on a horizontal bar, so the vertical colours can be read here too;
  // the first byte is alpha, with C8 meaning 200 of 255.
  EXPECT_EQ(bar->FindStyleResource<TvxRectangle>("htrack")->Fill().Color(), 0xC8303030u);
  EXPECT_EQ(bar->FindStyleResource<TvxRectangle>("hindicator")->Fill().Color(), 0xFFF5CD76u);
  EXPECT_EQ(bar->FindStyleResource<TvxRectangle>("vtrack")->Fill().Color(), 0xC8606060u);
  EXPECT_EQ(bar->FindStyleResource<TvxRectangle>("vindicator")->Fill().Color(), 0xFFFECD76u);
  // The track over the backdrop: 200/255 of #303030 on #35495E.
  const QColor track = img.pixelColor(10 + 150, 17);
  // Red, worked: 0x30·200/255 + 0x35·55/255 ≈ 37.6 + 11.4 = 49 = 0x31. The tolerance of 1 absorbs
  // rounding, as it does for green and blue.
  EXPECT_NEAR(track.red(), 0x31, 1);
  EXPECT_NEAR(track.green(), 0x36, 1);
  EXPECT_NEAR(track.blue(), 0x3A, 1);
  float phase = 0;
  auto* band = bar->FindStyleResource("hband");
  ASSERT_NE(band, nullptr);
  // This is an ASSERT because the later reads ignore whether the property was found.
  ASSERT_TRUE(band->GetFloatProperty("Phase", phase));
  f.Run(1.0);
  band->GetFloatProperty("Phase", phase);
  EXPECT_NEAR(phase, 0.25, 0.02);  // a quarter of its 4 s loop
  // After 1 + 3.5 = 4.5 s of a 4 s loop, 0.5 s is left over, which gives phase 0.125.
  f.Run(3.5);
  band->GetFloatProperty("Phase", phase);
  EXPECT_NEAR(phase, 0.125, 0.02);  // and round again
}

// The bar is first drawn empty (no song yet) and lying; the band runs once its indicator
// shows, in either orientation.
TEST(MainWindowStyles, TheBandRunsOnceTheIndicatorShows) {
  StylesFixture f(220, 120);
  auto* bar = f.Add<TvxProgressBar>();
  bar->SetBounds(10, 10, 178, 14);
  // A maximum of 100 makes the value 50 below a half-full indicator.
  bar->SetMax(100);
  bar->SetResource("musicProgressStyle1");
  // This first render has no indicator showing, so the band must not start counting yet.
  f.Render();
  auto phaseOf = [bar](const char* band) {
    // The phase starts at -1 so that a missing Phase property shows up as a failed match instead
    // of a zero.
    float phase = -1;
    bar->FindStyleResource(band)->GetFloatProperty("Phase", phase);
    return phase;
  };
  // The value is set only now, so the 1 s run is timed from when the indicator appears: 1 s of a 4
  // s loop gives 0.25.
  bar->SetValue(50);
  f.Run(1.0);
  EXPECT_NEAR(phaseOf("hband"), 0.25, 0.02);
  // After the switch, the vertical band reads 0.5 after 2 s, so it starts its own loop from zero.
  // Had it run since the value was set, it would read 0.75.
  bar->SetOrientation(vgVertical);
  f.Run(2.0);
  EXPECT_NEAR(phaseOf("vband"), 0.5, 0.02);
}

TEST(MainWindowStyles, SliderThumbLightensUnderThePointer) {
  StylesFixture f(60, 100);
  auto* bar = f.Add<TvxTrackBar>();
  bar->SetBounds(6, 3, 10, 71.5f);
  bar->SetOrientation(vgVertical);
  bar->SetMax(100);
  bar->SetValue(50);
  bar->SetResource("musicTrack_vs");
  f.Render();
  EXPECT_EQ(bar->FindStyleResource<TvxRectangle>("vtrack")->Fill().Color(), 0x96E0E0E0u);
  EXPECT_EQ(bar->Thumb()->Resource(), "musicThumb_vs");
  f.Render();
  auto* face = bar->Thumb()->FindStyleResource<TvxRectangle>("background");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->Fill().Color(), 0xFFF4BB40u);
  f.scene->PointerMove(f.Centre(bar->Thumb()));
  // At 0.05 s the colour must still be on its way, and by 0.11 s it must have arrived, so the fade
  // lasts somewhere between those two times.
  f.Run(0.05);
  EXPECT_NE(face->Fill().Color(), 0xFFF9DDA2u);
  f.Run(0.06);
  EXPECT_EQ(face->Fill().Color(), 0xFFF9DDA2u);
  // The point (50, 95) lies outside the 10-unit-wide slider at x 6, so the pointer leaves the
  // thumb and 0.12 s brings back the resting colour.
  f.scene->PointerMove(QPointF(50, 95));
  f.Run(0.12);
  EXPECT_EQ(face->Fill().Color(), 0xFFF4BB40u);
}

TEST(MainWindowStyles, PopUpSlidesInAndOutAroundItsModalRun) {
  StylesFixture f(520, 315);
  auto* top = f.Add<TvxRectangle>();
  top->SetBounds(0, 0, 520, 44.5f);
  auto* pop = f.Add<TvxMessagePopup>();
  pop->SetSize(520, 210);
  pop->SetResource("MsgPopStyle1");
  pop->SetPlacementTarget(top);
  // The open position is 44.5 + 8 = 52.5, the Y checked after the slide-in.
  pop->SetVerticalOffset(8);
  // The button is a child of the pop-up, so clicking it ends the modal run with mrYes.
  auto* ok = f.Add<TvxSpeedButton>(pop);
  ok->SetBounds(334, 153.5f, 62, 24.5f);
  ok->SetModalResult(mrYes);
  ok->SetResource("msgButtonStyle");
  // The test's hand drives the clock from the event loop while the pop-up runs.
  std::vector<float> ys;
  QTimer clock;
  clock.setInterval(0);
  QObject::connect(&clock, &QTimer::timeout, [&] {
    f.scene->Clock().Advance(0.02);
    // Each tick records Y so the shape of the whole slide can be checked after ShowModal returns.
    ys.push_back(pop->Position().Y);
  });
  clock.start();
  // This runs on the first loop pass inside ShowModal, before any clock step, so the pop-up still
  // sits at its closed -200.
  QTimer::singleShot(0, [&] {
    EXPECT_FLOAT_EQ(pop->Position().Y, -200 + 0.0f) << "starts above";
    auto* panel = pop->FindStyleResource<TvxRectangle>("background");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Fill().Color(), 0xC8969696u);
    TvxShadowEffect* shadow = nullptr;
    // Keeps the last shadow effect found among the panel's children; the ASSERT below fails if
    // there is none.
    for (TvxObject* c : panel->ChildList())
      if (auto* s = dynamic_cast<TvxShadowEffect*>(c)) shadow = s;
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->ShadowColor(), vcBlack);
    EXPECT_FLOAT_EQ(shadow->Distance(), 1);
    EXPECT_FLOAT_EQ(shadow->Direction(), 45);
    EXPECT_FLOAT_EQ(shadow->Softness(), 0.8f);
  });
  // The check expects 300 ms of wall time to give the 20 clock steps of 0.02 s that make up the
  // 0.4 s slide-in.
  QTimer::singleShot(300, [&] {
    EXPECT_FLOAT_EQ(pop->Position().Y, 52.5f) << "in place after 0.4 s";
    f.Render();  // parts styled in the first frame are laid out by the second
    f.Save("MsgPopStyle1");
    f.scene->Click(f.Centre(ok));
  });
  // ShowModal only returns once the slide-out has finished: the clock stops right after, yet the
  // pop-up is already hidden and back at -200.
  EXPECT_EQ(pop->ShowModal(), mrYes);
  clock.stop();
  EXPECT_FALSE(pop->Visible());
  EXPECT_FLOAT_EQ(pop->Position().Y, -200);
  // It moved down only while opening, and up only while closing.
  auto top_at = std::max_element(ys.begin(), ys.end()) - ys.begin();
  EXPECT_TRUE(std::is_sorted(ys.begin(), ys.begin() + top_at + 1));
  EXPECT_TRUE(std::is_sorted(ys.begin() + top_at, ys.end(), std::greater<float>()));
}

TEST(MainWindowStyles, TextBoxGlowsWhileFocused) {
  StylesFixture f(240, 60);
  auto* box = f.Add<TvxHudTextBox>();
  box->SetBounds(10, 10, 210, 27.5f);
  box->SetText(QString::fromUtf8("输入搜索歌曲名"));
  box->SetResource("HudTextBox1Style1");
  f.Render();
  auto* frame = box->FindStyleResource<TvxRectangle>("background");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Fill().Kind(), vgBrushNone);
  EXPECT_EQ(frame->Stroke().Color(), 0x80FFFFFFu);
  // The glow is expected to be the frame's first child.
  TvxGlowEffect* glow = dynamic_cast<TvxGlowEffect*>(frame->Children(0));
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->GlowColor(), 0xFFE0E0E0u);
  EXPECT_FALSE(glow->Enabled());
  // The click focuses the box, and the glow turns on at once, without any clock steps.
  f.scene->Click(f.Centre(box));
  EXPECT_TRUE(glow->Enabled());
  f.Save("HudTextBox1Style1");
  // Clearing focus from the scene turns the glow off again.
  f.scene->SetFocused(nullptr);
  EXPECT_FALSE(glow->Enabled());
}

TEST(MainWindowStyles, CheckBoxOutlineAndMarkFade) {
  StylesFixture f(200, 60);
  auto* box = f.Add<TvxHudCheckBox>();
  box->SetBounds(10, 10, 136, 31.5f);
  box->SetText(QString::fromUtf8("设置开机启动"));
  box->SetResource("checkAutoStartStyle1");
  f.Render();
  auto* frame = box->FindStyleResource<TvxRectangle>("box");
  auto* mark = box->FindStyleResource<TvxVisualObject>("checkmark");
  ASSERT_TRUE(frame && mark);
  // The box stays 13 by 13 whatever the control's 136 by 31.5 bounds.
  EXPECT_FLOAT_EQ(frame->Width(), 13);
  EXPECT_FLOAT_EQ(frame->Height(), 13);
  EXPECT_EQ(frame->Fill().Kind(), vgBrushGradient);
  EXPECT_EQ(frame->Fill().Color(), 0x82000000u);
  EXPECT_EQ(frame->Fill().GradientStop(), 0x20FFFFFFu);
  EXPECT_EQ(frame->Stroke().Color(), 0x80FFFFFFu);
  EXPECT_EQ(box->FindStyleResource<TvxText>("text")->Fill().Color(), 0xFFFFFFFFu);
  // Hover changes the outline at once; the clock is not run.
  f.scene->PointerMove(f.Centre(box));
  EXPECT_EQ(frame->Stroke().Color(), 0x42000000u);
  f.scene->Click(f.Centre(box));
  // Checking fades the mark in: it is partly shown at 0.05 s and fully shown by 0.11 s.
  f.Run(0.05);
  EXPECT_GT(mark->Opacity(), 0.2f);
  EXPECT_LT(mark->Opacity(), 0.8f);
  f.Run(0.06);
  EXPECT_FLOAT_EQ(mark->Opacity(), 1);
  TAlphaColor markColor = 0;
  // The mark is known only as a visual object, so its colour is read through the property path.
  ASSERT_TRUE(mark->GetColorProperty("Fill.Color", markColor));
  EXPECT_EQ(markColor, 0xE0FFFFFFu);
  // The point (190, 55) is outside the box's 10..146 by 10..41.5, so the outline returns to its
  // resting colour.
  f.scene->PointerMove(QPointF(190, 55));
  EXPECT_EQ(frame->Stroke().Color(), 0x80FFFFFFu);
}

TEST(MainWindowStyles, LabelsTakeTheirTextColourFromTheSet) {
  StylesFixture f(300, 60);
  // No resource is set on the label, yet its text takes the set's colour, so labels pick up their
  // look without one.
  auto* label = f.Add<TvxHudLabel>();
  label->SetBounds(10, 10, 280, 40);
  label->SetText(QString::fromUtf8("设置播放器背景"));
  f.Render();
  EXPECT_EQ(label->Fill().Color(), 0xFFE0E0E0u);
}

}  // namespace

// A bar that is not animated keeps its band still, so a paused song paints nothing; animated
// again, the band runs its loop anew.
TEST(MainWindowStyles, TheBandStandsStillWhileTheBarIsNotAnimated) {
  StylesFixture f(220, 120);
  auto* bar = f.Add<TvxProgressBar>();
  bar->SetBounds(10, 10, 178, 14);
  bar->SetResource("musicProgressStyle1");
  bar->SetValue(50);
  f.Render();
  auto phase = [bar] {
    float p = -1;
    bar->FindStyleResource("hband")->GetFloatProperty("Phase", p);
    return p;
  };
  f.Run(1.0);
  // After 1 s of running, animation is switched off and the phase at that moment is kept.
  bar->SetAnimated(false);
  const float stood = phase();
  // Frames are counted before the value changes, to show below that a change still paints while
  // the band is still.
  const int frames = f.scene->FrameCount();
  bar->SetValue(50);
  bar->SetValue(60);
  f.Render();
  const int afterChange = f.scene->FrameCount();
  f.Run(2.0);
  // Pending events are processed so that any queued repaint would appear in the frame count.
  QCoreApplication::processEvents();
  EXPECT_FLOAT_EQ(phase(), stood);
  EXPECT_EQ(f.scene->RunningAnimations(), 0);
  EXPECT_EQ(f.scene->FrameCount(), afterChange);
  EXPECT_GT(afterChange, frames);
  bar->SetAnimated(true);
  // Re-enabled, the band reads about 0.25 after 1 s, so its loop restarts; resuming from where it
  // stood would give about 0.5.
  f.Run(1.0);
  EXPECT_NEAR(phase(), 0.25f, 0.03);
}

// The band repaints as often as it moves by a whole unit: a short indicator's band, 14 units
// in its 4 s loop, asks for a few frames a second; a full one's for nearly every frame.
TEST(MainWindowStyles, TheBandRepaintsAtTheRateItsMovementShows) {
  StylesFixture f(220, 60);
  auto* bar = f.Add<TvxProgressBar>();
  bar->SetBounds(10, 10, 178, 14);
  bar->SetMax(100);
  bar->SetResource("musicProgressStyle1");
  bar->SetValue(1);  // an indicator of 2 units, a band of 12
  // The scene is shown so that real paint events run and get counted.
  f.scene->show();
  // Processes events until no repaint is pending, giving up after 10 s; it returns whether the
  // scene settled.
  auto settled = [&f] {
    QElapsedTimer t;
    t.start();
    while (f.scene->UpdatePending() && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !f.scene->UpdatePending();
  };
  // Steps the clock 60 times by 1/60 s, settling after each step, and returns the frames painted
  // in that simulated second.
  auto framesInASecond = [&] {
    const int before = f.scene->FrameCount();
    for (int i = 0; i < 60; ++i) {
      f.scene->Clock().Advance(1.0 / 60);
      EXPECT_TRUE(settled());
    }
    return f.scene->FrameCount() - before;
  };
  ASSERT_TRUE(settled());
  // A 14-unit movement over 4 s is 3.5 units a second, about three or four whole-unit steps, hence
  // 2 to 5 frames.
  const int slow = framesInASecond();
  EXPECT_GE(slow, 2);
  EXPECT_LE(slow, 5);
  bar->SetValue(100);  // 178 units and a band of 53: 58 units a second
  ASSERT_TRUE(settled());
  // At 58 units a second against 60 steps, most steps need a frame; 45 leaves room below that.
  EXPECT_GE(framesInASecond(), 45);
}
