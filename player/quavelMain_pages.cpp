// Moving between the pages: the online page, back to the list, the flip to the settings panel
// and back, and the disc sliding out from under the artist picture.
#include "player/quavelMain.h"

#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxListBox.h"

// The artist slides to 35, then the disc appears and slides to 80. The disc spins here only if the
// engine already plays.
void TunitMain::ShowDisc() {
  imageArtist->AnimateFloatWait("Position.X", 35, 0.3f, vgAnimationIn, vgInterpolationLinear);
  imageDisc->SetVisible(true);
  imageDisc->AnimateFloatWait("Position.X", 80, 0.4f, vgAnimationIn, vgInterpolationQuintic);
  if (PlayerEngine && PlayerEngine->EngineState() == esPlaying) FloatAnimation2->Start();
}

// The reverse of ShowDisc: the disc slides back to 42 under the picture and hides, then the artist
// returns to 65.
void TunitMain::HideDisc() {
  imageDisc->AnimateFloatWait("Position.X", 42, 0.4f, vgAnimationIn, vgInterpolationQuintic);
  imageDisc->SetVisible(false);
  imageArtist->AnimateFloatWait("Position.X", 65, 0.3f, vgAnimationIn, vgInterpolationLinear);
}

// The online page is set to X 0 and opacity 0 before it shows, so it fades in from clear after the
// list has fully faded out.
void TunitMain::btnSearchClick(TvxObject*) {
  ClickStat(QStringLiteral("btnSearch"));
  imgTip->SetVisible(false);
  RectangleOL->SetPositionX(0);
  RectangleOL->SetOpacity(0);
  RectangleList->AnimateFloatWait("Opacity", 0, 0.2f, vgAnimationIn, vgInterpolationLinear);
  RectangleList->SetVisible(false);
  RectangleOL->SetVisible(true);
  RectangleOL->AnimateFloatWait("Opacity", 1, 0.2f, vgAnimationIn, vgInterpolationLinear);
  RectangleOL->SetEnabled(true);
  btnReturn->SetVisible(true);
  btnReturn->AnimateFloat("Opacity", 1, 0.2f, vgAnimationIn, vgInterpolationLinear);
  LayoutTopcenterList->SetVisible(false);
  LayoutTopcenterSearch->SetVisible(true);
}

// The list is placed at X 520, opaque, then slides to 0. The play page is checked first, so only
// one page is closed.
void TunitMain::btnReturnClick(TvxObject*) {
  ClickStat(QStringLiteral("btnReturn"));
  HideDisc();
  RectangleList->SetPositionX(520);
  RectangleList->SetOpacity(1);
  RectangleList->SetVisible(true);
  btnReturn->AnimateFloatWait("Opacity", 0, 0.2f, vgAnimationIn, vgInterpolationLinear);
  btnReturn->SetVisible(false);
  if (RectanglePlay->Visible()) {
    RectanglePlay->SetEnabled(false);
    RectanglePlay->AnimateFloatWait("Opacity", 0, 0.2f, vgAnimationOut, vgInterpolationLinear);
    RectanglePlay->SetVisible(false);
  } else if (RectangleOL->Visible()) {
    LayoutTopcenterSearch->SetVisible(false);
    RectangleOL->SetEnabled(false);
    RectangleOL->AnimateFloatWait("Opacity", 0, 0.2f, vgAnimationOut, vgInterpolationLinear);
    RectangleOL->SetVisible(false);
    // The tip shows only when leaving the online page with an empty music list.
    if (musicListBox->Count() == 0) imgTip->SetVisible(true);
  }
  // Not waited: the handler returns while the list slides in.
  RectangleList->AnimateFloat("Position.X", 0, 0.5f, vgAnimationOut, vgInterpolationBack);
  LayoutTopcenterList->SetVisible(true);
}

namespace {
// Both halves of the flip: the layer turns edge-on, the pages change, it turns on to face.
void Flip(TdxGUIObjectLayer* layer, TvxVisualObject* button, TvxVisualObject* show,
          TvxVisualObject* hide) {
  // The button stays off for the first half, so it cannot start a second flip. Example: 0 turns to
  // 90 (edge-on), jumps to 270 (also edge-on) and turns to 360, facing front. The pages swap
  // unseen while the layer is edge-on.
  button->SetEnabled(false);
  layer->AnimateFloat("Position.Z", 300, 0.3f, vgAnimationIn, vgInterpolationLinear);
  layer->AnimateFloatWait("RotateAngle.Y", 90, 0.3f, vgAnimationIn, vgInterpolationLinear);
  show->SetVisible(true);
  hide->SetVisible(false);
  layer->SetRotateAngleY(270);
  layer->AnimateFloat("Position.Z", 0, 0.3f, vgAnimationIn, vgInterpolationLinear);
  layer->AnimateFloat("RotateAngle.Y", 360, 0.3f, vgAnimationIn, vgInterpolationLinear);
  button->SetEnabled(true);
}
}  // namespace

// The settings page replaces the main one. btnOKClick flips back, and DBImageClick also uses it.
void TunitMain::btnSetClick(TvxObject*) {
  ClickStat(QStringLiteral("btnSet"));
  Flip(GuiMain, btnSet, RectangleSet, RectangleRoot);
}

void TunitMain::btnOKClick(TvxObject*) { Flip(GuiMain, btnOK, RectangleRoot, RectangleSet); }
