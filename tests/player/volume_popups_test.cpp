// Volume from the slider, mute and un-mute (with and without "sound on.png" beside the
// program), and the two hover pop-ups of the now-playing page, driven by pointer moves.
#include "PlaybackFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/controls/TvxTrackBar.h"

using VolumePopups = PlaybackFixture;

namespace {
void StoreVolume(int32_t v) {
  TTSC* c = LoadConfig();
  c->con_volv = v;
  SaveConfig(c);
}
}  // namespace

TEST_F(VolumePopups, TheSliderSetsTheVolumeFromTheTopWithTiesToEven) {
  TunitMain& w = Open();
  struct Case {
    float slider;
    int32_t stored;
    float volume;
  } cases[] = {{37.5f, 62, 0.625f}, {36.5f, 64, 0.635f}, {0, 100, 1.0f},
               {75.25f, 25, 0.2475f}, {50, 50, 0.5f},    {100, 0, 0.0f}};
  for (const Case& c : cases) {
    parts::soundTrackBar(w)->SetValue(c.slider);
    EXPECT_EQ(CurConfig->con_volv, c.stored) << c.slider;
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.volume) << c.slider;
  }
  // Moving the slider while muted sets the volume again; the mute picture stays.
  w.btnSoundClick(nullptr);
  EXPECT_EQ(PlayerEngine->Volume(), 0.0f);
  EXPECT_EQ(parts::btnSound(w)->Bitmap(), w.BitmapList().Bitmap(10));  // volume 0 above: un-mute branch
  parts::soundTrackBar(w)->SetValue(20);
  w.btnSoundClick(nullptr);
  EXPECT_EQ(parts::btnSound(w)->Bitmap(), w.BitmapList().Bitmap(15));
  parts::soundTrackBar(w)->SetValue(30);
  EXPECT_FLOAT_EQ(PlayerEngine->Volume(), 0.7f);
  EXPECT_EQ(parts::btnSound(w)->Bitmap(), w.BitmapList().Bitmap(15));
}

TEST_F(VolumePopups, MuteAndUnmuteKeepTheStoredVolumeAndTakeThePictureBesideTheProgram) {
  QImage soundOn(16, 16, QImage::Format_ARGB32);
  soundOn.fill(0xFF00FF00);
  QDir().mkpath(Path("program"));
  struct Case {
    int32_t stored;
    bool picture;  // "sound on.png" in the folder
  } cases[] = {{40, false}, {40, true}, {0, false}, {0, true}};
  for (const Case& c : cases) {
    QFile::remove(Path("program/sound on.png"));
    if (c.picture) {
      ASSERT_TRUE(soundOn.save(Path("program/sound on.png")));
    }
    StoreVolume(c.stored);
    TunitMain& w = Open();
    w.SetSoundOnFolder(Path("program") + "/");
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.stored / 100.0f);
    EXPECT_FLOAT_EQ(parts::soundTrackBar(w)->Value(), 100 - c.stored);
    const QImage on = c.picture ? soundOn : w.BitmapList().Bitmap(10);
    if (c.stored != 0) {
      w.btnSoundClick(nullptr);
      EXPECT_EQ(PlayerEngine->Volume(), 0.0f);
      EXPECT_EQ(parts::btnSound(w)->Bitmap(), w.BitmapList().Bitmap(15));
    }
    // Volume 0 counts as muted: the click brings the stored volume back.
    w.btnSoundClick(nullptr);
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.stored / 100.0f) << c.stored;
    EXPECT_EQ(parts::btnSound(w)->Bitmap().convertToFormat(QImage::Format_ARGB32),
              on.convertToFormat(QImage::Format_ARGB32))
        << c.stored << c.picture;
    EXPECT_EQ(CurConfig->con_volv, c.stored);
    EXPECT_FLOAT_EQ(parts::soundTrackBar(w)->Value(), 100 - c.stored);
    window.reset();
  }
}

TEST_F(VolumePopups, ThePopUpsOpenAfterTheirHoverDelaysAndCloseOnThePage) {
  TunitMain& w = Open();
  // The now-playing page as the list shows it.
  parts::imgTip(w)->SetVisible(false);
  parts::RectangleList(w)->SetVisible(false);
  parts::RectanglePlay(w)->SetVisible(true);
  const QPointF page = At(parts::RectanglePlay(w)) + QPointF(-200, 100);  // its own surface
  ASSERT_EQ(w.Scene()->ObjectAtPoint(page), parts::RectanglePlay(w));
  w.Scene()->PointerMove(page);
  Run(0.1);

  // The volume pop-up: 0.1 s on the mute button.
  w.Scene()->PointerMove(At(parts::btnSound(w)));
  Run(0.05);
  EXPECT_FALSE(parts::soundTrackBar(w)->Visible());
  Run(0.1);
  EXPECT_TRUE(parts::soundTrackBar(w)->Visible());
  Run(0.3);
  EXPECT_EQ(parts::bRectangleSound(w)->Fill().Color(), 0x64000000u);
  // Up to the slider: it stays open.
  w.Scene()->PointerMove(At(parts::soundTrackBar(w)));
  Run(0.3);
  EXPECT_TRUE(parts::soundTrackBar(w)->Visible());
  EXPECT_EQ(parts::bRectangleSound(w)->Fill().Color(), 0x64000000u);

  // The mode pop-up: 0.2 s on the mode button.
  w.Scene()->PointerMove(At(parts::btnCircle(w)));
  Run(0.1);
  EXPECT_FALSE(parts::RectangleCircle(w)->Visible());
  Run(0.15);
  EXPECT_TRUE(parts::RectangleCircle(w)->Visible());
  Run(0.3);
  EXPECT_EQ(parts::RectangleCircle(w)->Fill().Color(), 0x64000000u);
  EXPECT_TRUE(parts::soundTrackBar(w)->Visible());

  // Onto the page: both close at once.
  w.Scene()->PointerMove(page);
  Run(0.05);
  EXPECT_FALSE(parts::soundTrackBar(w)->Visible());
  EXPECT_FALSE(parts::RectangleCircle(w)->Visible());
  EXPECT_TRUE(parts::bRectangleSound(w)->Visible());
  Run(0.3);
  EXPECT_EQ(parts::bRectangleSound(w)->Fill().Color(), 0u);

  // Shown again, a click on a mode closes the mode pop-up.
  w.Scene()->PointerMove(At(parts::btnCircle(w)));
  Run(0.3);
  ASSERT_TRUE(parts::RectangleCircle(w)->Visible());
  w.Scene()->Click(At(parts::btnRandom(w)));
  EXPECT_FALSE(parts::RectangleCircle(w)->Visible());
  EXPECT_EQ(CurConfig->circle, 1002);
}
