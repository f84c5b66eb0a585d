// Volume from the slider, mute and un-mute (with and without "sound on.png" beside the
// program), and the two hover pop-ups of the now-playing page, driven by pointer moves.
#include "PlaybackFixture.h"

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
    w.soundTrackBar->SetValue(c.slider);
    EXPECT_EQ(CurConfig->con_volv, c.stored) << c.slider;
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.volume) << c.slider;
  }
  // Moving the slider while muted sets the volume again; the mute picture stays.
  w.btnSoundClick(nullptr);
  EXPECT_EQ(PlayerEngine->Volume(), 0.0f);
  EXPECT_EQ(w.btnSound->Bitmap(), w.bmplist1.Bitmap(10));  // volume 0 above: un-mute branch
  w.soundTrackBar->SetValue(20);
  w.btnSoundClick(nullptr);
  EXPECT_EQ(w.btnSound->Bitmap(), w.bmplist1.Bitmap(15));
  w.soundTrackBar->SetValue(30);
  EXPECT_FLOAT_EQ(PlayerEngine->Volume(), 0.7f);
  EXPECT_EQ(w.btnSound->Bitmap(), w.bmplist1.Bitmap(15));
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
    w.soundOnFolder = Path("program") + "/";
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.stored / 100.0f);
    EXPECT_FLOAT_EQ(w.soundTrackBar->Value(), 100 - c.stored);
    const QImage on = c.picture ? soundOn : w.bmplist1.Bitmap(10);
    if (c.stored != 0) {
      w.btnSoundClick(nullptr);
      EXPECT_EQ(PlayerEngine->Volume(), 0.0f);
      EXPECT_EQ(w.btnSound->Bitmap(), w.bmplist1.Bitmap(15));
    }
    // Volume 0 counts as muted: the click brings the stored volume back.
    w.btnSoundClick(nullptr);
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.stored / 100.0f) << c.stored;
    EXPECT_EQ(w.btnSound->Bitmap().convertToFormat(QImage::Format_ARGB32),
              on.convertToFormat(QImage::Format_ARGB32))
        << c.stored << c.picture;
    EXPECT_EQ(CurConfig->con_volv, c.stored);
    EXPECT_FLOAT_EQ(w.soundTrackBar->Value(), 100 - c.stored);
    window.reset();
  }
}

TEST_F(VolumePopups, ThePopUpsOpenAfterTheirHoverDelaysAndCloseOnThePage) {
  TunitMain& w = Open();
  // The now-playing page as the list shows it.
  w.imgTip->SetVisible(false);
  w.RectangleList->SetVisible(false);
  w.RectanglePlay->SetVisible(true);
  const QPointF page = At(w.RectanglePlay) + QPointF(-200, 100);  // its own surface
  ASSERT_EQ(w.mainBs->ObjectAtPoint(page), w.RectanglePlay);
  w.mainBs->PointerMove(page);
  Run(0.1);

  // The volume pop-up: 0.1 s on the mute button.
  w.mainBs->PointerMove(At(w.btnSound));
  Run(0.05);
  EXPECT_FALSE(w.soundTrackBar->Visible());
  Run(0.1);
  EXPECT_TRUE(w.soundTrackBar->Visible());
  Run(0.3);
  EXPECT_EQ(w.bRectangleSound->Fill().Color(), 0x64000000u);
  // Up to the slider: it stays open.
  w.mainBs->PointerMove(At(w.soundTrackBar));
  Run(0.3);
  EXPECT_TRUE(w.soundTrackBar->Visible());
  EXPECT_EQ(w.bRectangleSound->Fill().Color(), 0x64000000u);

  // The mode pop-up: 0.2 s on the mode button.
  w.mainBs->PointerMove(At(w.btnCircle));
  Run(0.1);
  EXPECT_FALSE(w.RectangleCircle->Visible());
  Run(0.15);
  EXPECT_TRUE(w.RectangleCircle->Visible());
  Run(0.3);
  EXPECT_EQ(w.RectangleCircle->Fill().Color(), 0x64000000u);
  EXPECT_TRUE(w.soundTrackBar->Visible());

  // Onto the page: both close at once.
  w.mainBs->PointerMove(page);
  Run(0.05);
  EXPECT_FALSE(w.soundTrackBar->Visible());
  EXPECT_FALSE(w.RectangleCircle->Visible());
  EXPECT_TRUE(w.bRectangleSound->Visible());
  Run(0.3);
  EXPECT_EQ(w.bRectangleSound->Fill().Color(), 0u);

  // Shown again, a click on a mode closes the mode pop-up.
  w.mainBs->PointerMove(At(w.btnCircle));
  Run(0.3);
  ASSERT_TRUE(w.RectangleCircle->Visible());
  w.mainBs->Click(At(w.btnRandom));
  EXPECT_FALSE(w.RectangleCircle->Visible());
  EXPECT_EQ(CurConfig->circle, 1002);
}
