// Volume, mute and the two hover pop-ups of the now-playing page.
#include "player/quavelMain.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxTrackBar.h"
#include "platform/system/Paths.h"

#include <cmath>

// The stored volume and the engine gain are the slider's complement. For example, v = 30 stores
// con_volv 70 and sets the engine to 0.7.
void TunitMain::soundTrackBarChange(TvxObject*) {
  // The slider's top (0) is full volume.
  const double v = soundTrackBar->Value();
  if (CurConfig) CurConfig->con_volv = int32_t(std::nearbyint(100 - v));
  if (PlayerEngine) PlayerEngine->SetVolume(float((100 - v) / 100));
}

// Mute is toggled by the engine's volume alone, with zero counting as muted. Muting leaves
// con_volv unchanged, so unmuting restores the last slider volume, or full volume when there is no
// configuration.
void TunitMain::btnSoundClick(TvxObject*) {
  if (!PlayerEngine) return;
  if (PlayerEngine->Volume() == 0) {
    btnSound->SetBitmap(Picture(TPicture::Volume));
    const QString folder = soundOnFolder.isEmpty()
                               ? QString::fromStdString(platform::ProgramDir())
                               : soundOnFolder;
    // The folder is joined to the file name as it is, so it must end with a separator.
    btnSound->LoadBitmapFromFile(folder + QStringLiteral("sound on.png"));
    PlayerEngine->SetVolume(CurConfig ? float(CurConfig->con_volv) / 100.0f : 1.0f);
  } else {
    btnSound->SetBitmap(Picture(TPicture::Muted));
    PlayerEngine->SetVolume(0);
  }
}

// When the sound button's float animation ends, its panel fades to translucent black over 0.2 s
// and the slider appears at once.
void TunitMain::btnSoundFloatAnimationFinish(TvxObject*) {
  bRectangleSound->AnimateColor(QStringLiteral("Fill.Color"), QStringLiteral("#64000000"), 0.2f,
                                vgAnimationIn, vgInterpolationLinear);
  soundTrackBar->SetVisible(true);
}

void TunitMain::FloatAnimation1Finish(TvxObject*) {
  RectangleCircle->SetVisible(true);
  RectangleCircle->AnimateColor(QStringLiteral("fill.color"), QStringLiteral("#64000000"), 0.2f,
                                vgAnimationIn, vgInterpolationLinear);
}

// Closes both pop-ups. The sound panel fades to transparent, while the slider and the circle panel
// are hidden at once, without waiting for the fade.
void TunitMain::TbFloatAnimationFinish(TvxObject*) {
  bRectangleSound->AnimateColor(QStringLiteral("Fill.Color"), QStringLiteral("#00000000"), 0.2f,
                                vgAnimationIn, vgInterpolationLinear);
  soundTrackBar->SetVisible(false);
  RectangleCircle->SetVisible(false);
}
