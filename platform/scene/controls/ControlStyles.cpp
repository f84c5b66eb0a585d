// The controls' own looks, in the default style holder: what a control shows when neither
// its Resource nor the layer's style set names a style for it.
#include "platform/scene/TvxResources.h"
#include "platform/scene/controls/ControlTypes.h"
#include "platform/scene/controls/StyleKit.h"

using namespace stylekit;

namespace {

TvxVisualObject* ListBoxStyle() {
  // A list box has a background, an unaligned selection rectangle and two scroll bars drawn in the
  // scroll bar style.
  TvxLayout* root = Root(1);
  Rect(root, "background", vaContents, 0x30000000, 0x40FFFFFF);
  Rect(root, "selection", vaNone, 0x803399FF);
  StyleRef(root, "vscrollbar", "scrollbarstyle");
  StyleRef(root, "vsmallscrollbar", "scrollbarstyle");
  return Finish(root);
}

TvxVisualObject* ScrollBarStyle() {
  TvxLayout* root = Root();
  // The track fills the bar; the thumb is not aligned, so this layout does not place it.
  Rect(root, "track", vaClient, 0x30FFFFFF, vcNull, 2);
  Rect(root, "thumb", vaNone, 0x90FFFFFF, vcNull, 2);
  return Finish(root);
}

TvxVisualObject* TextBoxStyle() {
  TvxLayout* root = Root();
  Rect(root, "background", vaContents, 0x40000000, 0x80FFFFFF, 2);
  TvxText* text = Text(root, "text", vcWhite);
  text->SetVisible(false);
  return Finish(root);
}

TvxVisualObject* CheckBoxStyle() {
  return CheckBoxTree({0x40000000, 0x30FFFFFF, 0xFFFFFFFF, 0x80FFFFFF, 0.1f, vcWhite});
}

TvxVisualObject* ProgressBarStyle() {
  TvxLayout* root = Root();
  // Each track fills the root and holds its unaligned indicator, one pair per direction.
  TvxRectangle* h = Rect(root, "htrack", vaClient, 0x50000000);
  Rect(h, "hindicator", vaNone, 0xFF3399FF);
  TvxRectangle* v = Rect(root, "vtrack", vaClient, 0x50000000);
  Rect(v, "vindicator", vaNone, 0xFF3399FF);
  return Finish(root);
}

TvxVisualObject* TrackBarStyle() {
  TvxLayout* root = Root();
  // Both tracks are 4 units thick and centred across the bar; the thumb uses its own style.
  TvxRectangle* h = Rect(root, "htrack", vaVertCenter, 0x60FFFFFF, vcNull, 2);
  h->SetHeight(4);
  TvxRectangle* v = Rect(root, "vtrack", vaHorzCenter, 0x60FFFFFF, vcNull, 2);
  v->SetWidth(4);
  StyleRef(root, "thumb", "trackthumbstyle");
  return Finish(root);
}

TvxVisualObject* TrackThumbStyle() {
  TvxLayout* root = Root();
  TvxRectangle* r = Rect(root, "background", vaContents, 0xFFD0D0D0, vcNull, 2);
  // Hover fades the thumb to white over 0.1, and leaving fades it back to its resting colour.
  ColorOn(r, "Fill.Color", 0xFFFFFFFF, 0.1f, "IsMouseOver=true");
  ColorOn(r, "Fill.Color", 0xFFD0D0D0, 0.1f, "IsMouseOver=false");
  return Finish(root);
}

TvxVisualObject* MessagePopupStyle() {
  TvxLayout* root = Root();
  Rect(root, "background", vaContents, 0xE0505050, 0x40FFFFFF, 3);
  return Finish(root);
}

}  // namespace

void vgRegisterControlStyles() {
  // Registration runs once per process; calls after the first do nothing.
  static bool done = false;
  if (done) return;
  done = true;
  TvxResources& r = TvxResources::Default();
  auto add = [&r](const char* name, TvxStyleFactory f) {
    // A name the default holder already has is kept, so these looks never replace a style added
    // earlier.
    if (!r.HasStyle(QLatin1String(name))) r.AddStyle(QLatin1String(name), std::move(f));
  };
  add("listboxstyle", ListBoxStyle);
  add("scrollbarstyle", ScrollBarStyle);
  add("hudtextboxstyle", TextBoxStyle);
  add("hudcheckboxstyle", CheckBoxStyle);
  add("progressbarstyle", ProgressBarStyle);
  add("trackbarstyle", TrackBarStyle);
  add("trackthumbstyle", TrackThumbStyle);
  add("messagepopupstyle", MessagePopupStyle);
}
