// Local search in the play list.
#include "player/quavelMain.h"

void TunitMain::btnLocalSearchClick(TvxObject*) {}
void TunitMain::hudtextSearchKeyUp(TvxObject*, uint16_t&, QChar&, TShiftState) {}
void TunitMain::hudtextSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {}
void TunitMain::StringListBoxSearchMouseLeave(TvxObject*) {}
void TunitMain::StringListBoxSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {}
