/*
 * Builds style trees from parts that are created with new and parented under the object passed in;
 * each helper sets a style name, look and alignment, then returns the part. FloatOn and ColorOn
 * create their animations as Fade, which stops any running sibling animation of the same property
 * when it starts. That lets an "=true" and an "=false" trigger on one property hand over midway
 * instead of fighting. CheckBoxTree assembles a check box look from these helpers and ends with
 * Finish, which lays the tree out through LayoutNow.
 */
#include "platform/scene/controls/StyleKit.h"

#include "platform/scene/controls/TvxCheckMark.h"

namespace {

// A fade started by a trigger takes over from a sibling fade of the same property.
template <class Base>
class Fade : public Base {
 protected:
  // The stopped sibling keeps the value it reached, and since FloatOn and ColorOn set
  // StartFromCurrent, the new fade continues from there.
  void FirstFrame() override {
    if (TvxObject* parent = this->Parent())
      for (TvxObject* c : parent->ChildList())
        if (auto* a = dynamic_cast<TvxAnimation*>(c); a && a != this && a->Running() &&
                                                      a->Animates(this->PropertyName()))
          a->StopAtCurrent();
    Base::FirstFrame();
  }
  // Out of sight the look follows the state at once, so it is right when shown again.
  void TriggeredWhileHidden() override {
    FirstFrame();
    // Running the new fade at fraction 1.0 sets its final value at once.
    this->ProcessAnimation(1.0);
  }
};

}  // namespace

namespace stylekit {

TvxLayout* Root(float padding) {
  auto* root = new TvxLayout;
  root->SetPadding(padding, padding, padding, padding);
  return root;
}

TvxRectangle* Rect(TvxObject* parent, const QString& styleName, TvxAlign align, TAlphaColor fill,
                   TAlphaColor stroke, float radius) {
  auto* r = new TvxRectangle;
  r->SetStyleName(styleName);
  // Parts are not hit-tested.
  r->SetHitTest(false);
  r->Fill().SetColor(fill);
  // vcNull turns the outline off instead of drawing it in that colour.
  if (stroke == vcNull) r->Stroke().SetKind(vgBrushNone);
  else r->Stroke().SetColor(stroke);
  r->SetRadius(radius);
  r->SetParent(parent);
  r->SetAlign(align);
  return r;
}

TvxText* Text(TvxObject* parent, const QString& styleName, TAlphaColor color, TvxAlign align) {
  auto* t = new TvxText;
  t->SetStyleName(styleName);
  t->SetHitTest(false);
  t->Fill().SetColor(color);
  t->SetWordWrap(false);
  t->SetParent(parent);
  t->SetAlign(align);
  return t;
}

TvxLayout* StyleRef(TvxObject* parent, const QString& styleName, const QString& resource) {
  auto* l = new TvxLayout;
  l->SetStyleName(styleName);
  // The part is only a hidden holder for the Resource name; it is never shown.
  l->SetResource(resource);
  l->SetVisible(false);
  l->SetParent(parent);
  return l;
}

TvxFloatAnimation* FloatOn(TvxObject* target, const QString& property, float to, float seconds,
                           const QString& trigger) {
  auto* a = new Fade<TvxFloatAnimation>;
  a->SetPropertyName(property);
  // Starting from the current value is what lets an interrupted fade go on smoothly.
  a->SetStartFromCurrent(true);
  a->SetStopValue(to);
  a->SetDuration(seconds);
  a->SetTrigger(trigger);
  a->SetParent(target);
  return a;
}

TvxColorAnimation* ColorOn(TvxObject* target, const QString& property, TAlphaColor to,
                           float seconds, const QString& trigger) {
  auto* a = new Fade<TvxColorAnimation>;
  a->SetPropertyName(property);
  a->SetStartFromCurrent(true);
  a->SetStopColor(to);
  a->SetDuration(seconds);
  a->SetTrigger(trigger);
  a->SetParent(target);
  return a;
}

TvxFloatAnimation* SlideSpec(TvxObject* parent, const QString& styleName, float from, float to,
                             float seconds, TvxAnimationType type, TvxInterpolationType kind) {
  // A plain animation rather than a Fade, and with no trigger, so it only runs when the control
  // starts it.
  auto* a = new TvxFloatAnimation;
  a->SetStyleName(styleName);
  a->SetPropertyName(QStringLiteral("Position.Y"));
  a->SetStartValue(from);
  a->SetStopValue(to);
  a->SetDuration(seconds);
  a->SetAnimationType(type);
  a->SetInterpolation(kind);
  a->SetParent(parent);
  return a;
}

TvxVisualObject* Finish(TvxVisualObject* root) {
  LayoutNow(root);
  return root;
}

void LayoutNow(TvxVisualObject* root) {
  if (!root) return;
  // The parent is realigned before its children, so each child aligns within its parent's new
  // bounds; non-visual children such as animations are skipped.
  root->Realign();
  for (TvxObject* c : root->ChildList())
    if (auto* v = dynamic_cast<TvxVisualObject*>(c)) LayoutNow(v);
}

TvxVisualObject* CheckBoxTree(const CheckBoxLook& look) {
  TvxLayout* root = Root();
  // The left-aligned parts stack from left to right in the order they are added: the 13-unit box
  // area, the 4-unit gap, then the text filling the rest.
  auto* area = new TvxLayout;
  area->SetParent(root);
  area->SetAlign(vaLeft);
  area->SetWidth(13);
  TvxRectangle* box = Rect(area, "box", vaCenter, look.fill, look.strokeOut);
  box->SetSize(13, 13);
  // The gradient replaces the solid fill that Rect set.
  box->Fill().SetGradient(look.fill, look.gradientTo);
  // Both fades work on Stroke.Color, so the one that starts stops the other.
  ColorOn(box, "Stroke.Color", look.strokeOver, look.strokeFade, "IsMouseOver=true");
  ColorOn(box, "Stroke.Color", look.strokeOut, look.strokeFade, "IsMouseOver=false");
  auto* mark = new TvxCheckMark;
  mark->SetStyleName("checkmark");
  // The mark starts hidden; TvxHudCheckBox::ApplyStyleLookup sets its opacity to the current state
  // when the style is applied.
  mark->SetOpacity(0);
  mark->SetParent(box);
  mark->SetAlign(vaClient);
  FloatOn(mark, "Opacity", 1, 0.1f, "IsChecked=true");
  FloatOn(mark, "Opacity", 0, 0.1f, "IsChecked=false");
  auto* gap = new TvxLayout;
  gap->SetParent(root);
  gap->SetAlign(vaLeft);
  gap->SetWidth(4);
  TvxText* text = Text(root, "text", look.text);
  text->SetHorzTextAlign(vgTextAlignNear);
  return Finish(root);
}

}  // namespace stylekit
