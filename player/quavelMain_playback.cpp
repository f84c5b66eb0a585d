// Playback control: the current row, play, pause, next song, modes, engine events, retry.
#include "player/quavelMain.h"

void TunitMain::MarkPlayingRow(int32_t, int32_t) {}
void TunitMain::PlayCurrent() {}
void TunitMain::PlayNext() {}
void TunitMain::btnNextClick(TvxObject*) {}
void TunitMain::btnPlayClick(TvxObject*) {}
void TunitMain::btnOrderClick(TvxObject*) {}
void TunitMain::btnRandomClick(TvxObject*) {}
void TunitMain::btnSingleClick(TvxObject*) {}
void TunitMain::AudioEvent(int32_t) {}
void TunitMain::AudioFinish(int32_t) {}
void TunitMain::AudioFail(int32_t, int32_t) {}
