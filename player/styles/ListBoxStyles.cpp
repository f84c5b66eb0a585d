// The list look of the main window and the scroll bars it names.
#include "platform/scene/controls/StyleKit.h"
#include "player/styles/StyleParts.h"

using namespace stylekit;

namespace mainstyles {

TvxVisualObject* MusicListBoxStyle() {
  TvxLayout* root = Root(2);  // the rows keep margins of 2
  Rect(root, "background", vaContents, 0x00404040);
  Rect(root, "selection", vaNone, 0xC8F5CD7B);
  StyleRef(root, "vscrollbar", "musicListBoxvscrollbar1");
  StyleRef(root, "hscrollbar", "musicListBoxhscrollbar1");
  StyleRef(root, "vsmallscrollbar", "musicListBoxvsmallscrollbar1");
  StyleRef(root, "hsmallscrollbar", "musicListBoxhsmallscrollbar1");
  return Finish(root);
}

TvxVisualObject* ScrollBarStyle(bool small) {
  TvxLayout* root = Root(small ? 0 : 1);
  Rect(root, "track", vaClient, 0x28FFFFFF, vcNull, small ? 2 : 3);
  TvxRectangle* thumb = Rect(root, "thumb", vaNone, 0xB4F5CD7B, vcNull, small ? 2 : 3);
  ColorOn(thumb, "Fill.Color", 0xFFF5CD7B, 0.2f, "IsMouseOver=true");
  ColorOn(thumb, "Fill.Color", 0xB4F5CD7B, 0.2f, "IsMouseOver=false");
  return Finish(root);
}

}  // namespace mainstyles
