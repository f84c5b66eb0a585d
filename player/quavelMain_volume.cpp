// Volume, mute and the two hover pop-ups of the now-playing page.
#include "player/quavelMain.h"

void TunitMain::soundTrackBarChange(TvxObject*) {}
void TunitMain::btnSoundClick(TvxObject*) {}
void TunitMain::btnSoundFloatAnimationFinish(TvxObject*) {}
void TunitMain::FloatAnimation1Finish(TvxObject*) {}
void TunitMain::TbFloatAnimationFinish(TvxObject*) {}
