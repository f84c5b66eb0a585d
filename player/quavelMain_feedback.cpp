// The suggestion pop-up and the artist picture link.
#include "player/quavelMain.h"

void TunitMain::btnSuggestClick(TvxObject*) {}
void TunitMain::imageArtistClick(TvxObject*) {}
