// Adding, deleting and clearing songs, and the file named on the command line.
#include "player/quavelMain.h"

void TunitMain::btnAddClick(TvxObject*) {}
void TunitMain::GetSongInfo(TTSL*, int32_t) {}
void TunitMain::NDeleteClick(TvxObject*) {}
void TunitMain::btnClearlistClick(TvxObject*) {}
void TunitMain::OpenCommandLineFile(const QString&) {}
