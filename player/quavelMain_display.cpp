// Playback display: progress, times and the spectrum in the current row.
#include "player/quavelMain.h"

void TunitMain::AudioProcess(int32_t, float, float, const TFFTData&, const TWaveData&) {}
void TunitMain::DrawSpectrum(const TFFTData&) {}
void TunitMain::musicProgressMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {}
