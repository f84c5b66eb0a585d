// The style set of the main window (its style holder Resources1): the looks of its buttons,
// lists, bars, text boxes, check box, labels and pop-ups, by the names its controls give in
// Resource. The main window fills its holder once and sets it as the GUI layer's Style.
#pragma once
#include <QStringList>

class TvxResources;

// Adds every style of the set to holder (replacing styles of the same names).
void LoadMainWindowStyles(TvxResources& holder);
// The names LoadMainWindowStyles adds.
QStringList MainWindowStyleNames();
