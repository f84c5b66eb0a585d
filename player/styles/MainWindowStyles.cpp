/*
 * Registers the main window's styles by name. Entries pairs each name with a factory,
 * LoadMainWindowStyles hands every pair to the holder, and MainWindowStyleNames returns the same
 * names. Both functions read the one list, so the names they give and the styles loaded stay in
 * step.
 */
#include "player/styles/MainWindowStyles.h"

#include "platform/scene/TvxResources.h"
#include "player/styles/StyleParts.h"

namespace {

struct Entry {
  const char* name;
  TvxStyleFactory factory;
};

// The list is built anew on each call. The four scroll-bar names are the ones MusicListBoxStyle
// refers to, and they share ScrollBarStyle through its size flag; musicThumb_vs is the one
// MusicTrackStyle refers to.
std::vector<Entry> Entries() {
  using namespace mainstyles;
  return {
      {"btnStyleWhite", BtnStyleWhite},
      {"btnStyleBlack", BtnStyleBlack},
      {"btnStyleEffect", BtnStyleEffect},
      {"musicListBoxStyle1", MusicListBoxStyle},
      {"musicListBoxvscrollbar1", [] { return ScrollBarStyle(false); }},
      {"musicListBoxhscrollbar1", [] { return ScrollBarStyle(false); }},
      {"musicListBoxvsmallscrollbar1", [] { return ScrollBarStyle(true); }},
      {"musicListBoxhsmallscrollbar1", [] { return ScrollBarStyle(true); }},
      {"musicProgressStyle1", MusicProgressStyle},
      {"musicTrack_vs", MusicTrackStyle},
      {"musicThumb_vs", MusicThumbStyle},
      {"MsgPopStyle1", MsgPopStyle},
      {"msgButtonStyle", MsgButtonStyle},
      {"HudTextBox1Style1", HudTextBoxStyle},
      {"checkAutoStartStyle1", CheckAutoStartStyle},
      {"hudlabelstyle", HudLabelStyle},
  };
}

}  // namespace

void LoadMainWindowStyles(TvxResources& holder) {
  for (const Entry& e : Entries()) holder.AddStyle(QLatin1String(e.name), e.factory);
}

QStringList MainWindowStyleNames() {
  QStringList out;
  for (const Entry& e : Entries()) out << QLatin1String(e.name);
  return out;
}
