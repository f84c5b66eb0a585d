// Helpers that build style trees: parts by name, fills, and the trigger animations that make
// hover, press, focus and check fades. Used by the controls' default looks and by the style
// sets of programs.
#pragma once
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

namespace stylekit {

// A root that fills the control.
TvxLayout* Root(float padding = 0);
// A rectangle part under parent; stroke vcNull means no outline.
TvxRectangle* Rect(TvxObject* parent, const QString& styleName, TvxAlign align, TAlphaColor fill,
                   TAlphaColor stroke = vcNull, float radius = 0);
TvxText* Text(TvxObject* parent, const QString& styleName, TAlphaColor color, TvxAlign align = vaClient);
// An invisible part whose Resource names the style of a sub-control (scroll bar, thumb).
TvxLayout* StyleRef(TvxObject* parent, const QString& styleName, const QString& resource);
// A float animation under target to value in seconds, started by trigger ("IsMouseOver=true").
TvxFloatAnimation* FloatOn(TvxObject* target, const QString& property, float to, float seconds,
                           const QString& trigger);
TvxColorAnimation* ColorOn(TvxObject* target, const QString& property, TAlphaColor to,
                           float seconds, const QString& trigger);
// The parameters of a slide a control runs itself (the pop-up's "openanimation").
TvxFloatAnimation* SlideSpec(TvxObject* parent, const QString& styleName, float from, float to,
                             float seconds, TvxAnimationType type, TvxInterpolationType kind);

// A check box's tree: a 13-unit box at the left holding the fading check mark, a 4-unit gap,
// then the text. The box's outline fades to strokeOver while the pointer is over it.
struct CheckBoxLook {
  TAlphaColor fill, gradientTo, strokeOver, strokeOut;
  float strokeFade;
  TAlphaColor text;
};
TvxVisualObject* CheckBoxTree(const CheckBoxLook& look);

// Ends building a style tree: lays it out once, so that the parts' pending layout is done and
// the scene lays them out again when the tree is placed in a control. Returns root.
TvxVisualObject* Finish(TvxVisualObject* root);
// Lays out a style tree at once, parts within parts, so a control can size its parts when the
// tree is built in the middle of a paint.
void LayoutNow(TvxVisualObject* root);

}  // namespace stylekit
