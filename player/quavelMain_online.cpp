// The online page: searching the music service, paging, playing a result.
#include "player/quavelMain.h"

void TunitMain::SearchOnline() {}
void TunitMain::AddOnlineItem(const QString&, const QString&, const QString&, const QString&, const QString&) {}
void TunitMain::btnOLClick(TvxObject*) {}
void TunitMain::btnOLnextClick(TvxObject*) {}
void TunitMain::btnOLperClick(TvxObject*) {}
void TunitMain::textSearchKeyUp(TvxObject*, uint16_t&, QChar&, TShiftState) {}
void TunitMain::textSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {}
void TunitMain::OLListBoxMouseMove(TvxObject*, TShiftState, float, float, float, float) {}
void TunitMain::OLListBoxMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {}
