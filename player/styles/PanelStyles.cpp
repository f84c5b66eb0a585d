// The pop-up panel, the text boxes, the check box and the labels of the main window.
#include "platform/scene/TvxEffect.h"
#include "platform/scene/controls/StyleKit.h"
#include "player/styles/StyleParts.h"

using namespace stylekit;

namespace mainstyles {

TvxVisualObject* MsgPopStyle() {
  TvxLayout* root = Root();
  TvxRectangle* panel = Rect(root, "background", vaContents, 0xC8969696);
  auto* shadow = new TvxShadowEffect;
  shadow->SetShadowColor(vcBlack);
  shadow->SetDistance(1);
  shadow->SetDirection(45);
  shadow->SetSoftness(0.8f);
  shadow->SetParent(panel);
  // Slides down from Y -200 when it opens, and back there when it closes.
  SlideSpec(root, "openanimation", -200, 0, 0.4f, vgAnimationOut, vgInterpolationQuartic);
  SlideSpec(root, "closeanimation", 0, -200, 0.3f, vgAnimationIn, vgInterpolationQuintic);
  return Finish(root);
}

TvxVisualObject* HudTextBoxStyle() {
  TvxLayout* root = Root();
  TvxRectangle* frame = Rect(root, "background", vaContents, vcNull, 0x80FFFFFF);
  frame->Fill().SetKind(vgBrushNone);
  auto* glow = new TvxGlowEffect;
  glow->SetGlowColor(0xFFE0E0E0);
  glow->SetTrigger("IsFocused=true");
  glow->SetEnabled(false);
  glow->SetParent(frame);
  return Finish(root);
}

TvxVisualObject* CheckAutoStartStyle() {
  // The outline darkens at once under the pointer.
  return CheckBoxTree({0x82000000, 0x20FFFFFF, 0x42000000, 0x80FFFFFF, 0, 0xFFFFFFFF});
}

TvxVisualObject* HudLabelStyle() {
  TvxLayout* root = Root();
  TvxText* text = Text(root, "text", 0xFFE0E0E0);
  text->SetVisible(false);  // the label draws its own text in this colour
  return Finish(root);
}

}  // namespace mainstyles
