// The progress bar, the volume slider and its thumb of the main window.
#include "platform/scene/controls/StyleKit.h"
#include "player/styles/StyleParts.h"

using namespace stylekit;

namespace {

// An indicator with the band that runs over it in a 4 s loop.
void Indicator(TvxObject* track, const char* name, TAlphaColor color, TvxOrientation o) {
  TvxRectangle* ind = Rect(track, name, vaNone, color);
  ind->SetClipChildren(true);
  auto* band = new GlossBand(o);
  band->SetStyleName(o == vgHorizontal ? "hband" : "vband");
  band->SetParent(ind);
  band->SetAlign(vaContents);
  auto* run = new TvxFloatAnimation;
  run->SetPropertyName("Phase");
  run->SetStartValue(0);
  run->SetStopValue(1);
  run->SetDuration(4);
  run->SetLoop(true);
  run->SetEnabled(true);  // runs while the bar shows
  run->SetParent(band);
}

}  // namespace

namespace mainstyles {

TvxVisualObject* MusicProgressStyle() {
  TvxLayout* root = Root();
  TvxRectangle* h = Rect(root, "htrack", vaClient, 0xC8303030);
  Indicator(h, "hindicator", 0xFFF5CD76, vgHorizontal);
  TvxRectangle* v = Rect(root, "vtrack", vaClient, 0xC8606060);
  Indicator(v, "vindicator", 0xFFFECD76, vgVertical);
  return Finish(root);
}

TvxVisualObject* MusicTrackStyle() {
  TvxLayout* root = Root();
  TvxRectangle* h = Rect(root, "htrack", vaVertCenter, 0x96E0E0E0, vcNull, 2);
  h->SetHeight(4);
  TvxRectangle* v = Rect(root, "vtrack", vaHorzCenter, 0x96E0E0E0, vcNull, 2);
  v->SetWidth(4);
  StyleRef(root, "thumb", "musicThumb_vs");
  return Finish(root);
}

TvxVisualObject* MusicThumbStyle() {
  TvxLayout* root = Root();
  TvxRectangle* r = Rect(root, "background", vaContents, 0xFFF4BB40, vcNull, 2);
  ColorOn(r, "Fill.Color", 0xFFF9DDA2, 0.1f, "IsMouseOver=true");
  ColorOn(r, "Fill.Color", 0xFFF4BB40, 0.1f, "IsMouseOver=false");
  return Finish(root);
}

}  // namespace mainstyles
