// The button looks of the main window: the two fading panels, the glowing picture buttons and
// the pop-up's buttons.
#include "platform/scene/TvxEffect.h"
#include "platform/scene/controls/StyleKit.h"
#include "player/styles/StyleParts.h"

using namespace stylekit;

namespace {

// The text and picture parts every button style has; the button places them.
void AddTextAndImage(TvxLayout* root, TAlphaColor textColor) {
  TvxText* text = Text(root, "text", textColor, vaNone);
  (void)text;
  auto* image = new InsetImage(3);
  image->SetStyleName("image");
  image->SetParent(root);
}

// A panel shown at `hover` opacity while the pointer is over the button and it is not
// pressed, hidden otherwise, with fades of 0.2 s.
TvxVisualObject* FadingPanel(TAlphaColor panel, float hover, TAlphaColor textColor) {
  TvxLayout* root = Root();
  TvxRectangle* bg = Rect(root, "background", vaContents, panel, vcNull, 2);
  bg->SetOpacity(0);
  FloatOn(bg, "Opacity", hover, 0.2f, "IsMouseOver=true;IsPressed=false");
  FloatOn(bg, "Opacity", 0, 0.2f, "IsMouseOver=false");
  FloatOn(bg, "Opacity", 0, 0.2f, "IsPressed=true");
  AddTextAndImage(root, textColor);
  return Finish(root);
}

}  // namespace

namespace mainstyles {

TvxVisualObject* BtnStyleWhite() { return FadingPanel(0xFFD6D6D6, 0.4f, 0xFFE0E0E0); }

TvxVisualObject* BtnStyleBlack() { return FadingPanel(0xFFF49090, 0.65f, 0xFFEFFA18); }

TvxVisualObject* BtnStyleEffect() {
  TvxLayout* root = Root();
  AddTextAndImage(root, 0xFFE0E0E0);
  // The glow lies around the picture and the text while the pointer is over the button.
  auto* glow = new TvxGlowEffect;
  glow->SetGlowColor(0xFFF69E2D);
  glow->SetSoftness(0.2f);
  glow->SetOpacity(0.9f);
  glow->SetTrigger("IsMouseOver=true");
  glow->SetEnabled(false);
  glow->SetParent(root);
  return Finish(root);
}

TvxVisualObject* MsgButtonStyle() {
  TvxLayout* root = Root();
  TvxRectangle* bg = Rect(root, "background", vaContents, 0xFFD6D6D6, vcNull, 2);
  ColorOn(bg, "Fill.Color", 0xFFF49090, 0.2f, "IsMouseOver=true");
  ColorOn(bg, "Fill.Color", 0xFFD6D6D6, 0.2f, "IsMouseOver=false");
  AddTextAndImage(root, 0xFF323232);
  return Finish(root);
}

}  // namespace mainstyles
