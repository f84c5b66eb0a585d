// The 2-D scene object: place and size in its parent's units, opacity, visibility,
// enabling, hit testing, hints, cursor, rotation, alignment with padding, clipping, the
// named style (Resource), painting and the input hooks. Every 2-D control derives from it.
//
// How to subclass:
// - Paint(Canvas, ARect) draws the object's own look in its local units (0,0,Width,Height);
//   the painter already carries the object's transform, opacity and clip. Order: style tree,
//   Paint, children, AfterPaint.
// - Input hooks (MouseDown, MouseUp, MouseMove, MouseEnter, MouseLeave, MouseWheel, KeyDown,
//   KeyUp, InputText, EnterFocus, ExitFocus, Click) get local coordinates; the base versions
//   fire the On* handlers, so call them. The scene delivers press, moves while pressed and
//   release to the pressed object (capture); Click follows a left release on the object that
//   took the press. Text typed arrives in InputText, text committed by an input method in
//   InputCommit (which passes it to InputText unless overridden).
// - Styles: set Resource (or override DefaultStyleName). When the control is put into a
//   scene, or its Resource is set while it is in one, the style tree is built from the
//   layer's style holder (TvxResources, then the default holder) and ApplyStyleLookup() is
//   called, where the control finds its parts with FindStyleResource("text") and fills them.
//   A control in a hidden part waits until that part is first shown (a paint or a
//   FindStyleResource builds it too), so hidden rows' buttons cost nothing until then.
//   A new tree takes the control's hover and press state at once. The style tree is drawn
//   first, fills the object and takes no mouse; its animations and effects run on the
//   control's triggers.
#pragma once
#include "platform/scene/TvxObject.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

class QPainter;
class TvxResources;

class TvxVisualObject;
// The object as a 2-D visual object, or nullptr (a flag test, no RTTI).
inline TvxVisualObject* AsVisual(TvxObject* o);
inline const TvxVisualObject* AsVisual(const TvxObject* o);

struct TvxPoint {
  float X = 0, Y = 0;
};

class TvxVisualObject : public TvxObject {
 public:
  TvxVisualObject();
  ~TvxVisualObject() override;

  // --- geometry ---
  const TvxPoint& Position() const { return FPosition; }
  void SetPosition(float x, float y);
  void SetPositionX(float x) { SetPosition(x, FPosition.Y); }
  void SetPositionY(float y) { SetPosition(FPosition.X, y); }
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  void SetWidth(float w) { SetSize(w, FHeight); }
  void SetHeight(float h) { SetSize(FWidth, h); }
  void SetSize(float w, float h);
  void SetBounds(float x, float y, float w, float h);
  float RotateAngle() const { return FRotateAngle; }  // degrees, about the centre
  void SetRotateAngle(float a);
  TvxAlign Align() const { return FAlign; }
  void SetAlign(TvxAlign a);
  const TvxBounds& Padding() const { return FPadding; }
  void SetPadding(const TvxBounds& p);
  void SetPadding(float left, float top, float right, float bottom) {
    SetPadding(TvxBounds{left, top, right, bottom});
  }
  bool ClipChildren() const { return FClipChildren; }
  void SetClipChildren(bool c);

  // --- look and input settings ---
  float Opacity() const { return FOpacity; }
  void SetOpacity(float o);
  // The opacity this object is drawn with; a control may dim itself in a state.
  virtual float PaintOpacity() const { return FOpacity; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool e);
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool h) { FHitTest = h; }
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& h) { FHint = h; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool s) { FShowHint = s; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor c);
  bool CanFocus() const { return FCanFocus; }
  void SetCanFocus(bool c) { FCanFocus = c; }
  bool DragDisableHighlight() const { return FDragDisableHighlight; }
  void SetDragDisableHighlight(bool d) { FDragDisableHighlight = d; }
  // For enter, leave and IsMouseOver this object counts as part of its parent: while the
  // pointer is over it the parent stays under the pointer too (a list's own scroll bar).
  bool HoverWithParent() const { return FHoverWithParent; }
  void SetHoverWithParent(bool h) { FHoverWithParent = h; }
  void SetVisible(bool v) override;

  // --- state ---
  bool IsMouseOver() const { return FIsMouseOver; }
  bool IsPressed() const { return FIsPressed; }
  bool IsFocused() const { return FIsFocused; }
  // Product of the opacities up to the surface; enabled when it and every ancestor are.
  float AbsoluteOpacity() const;
  bool AbsoluteEnabled() const;
  void SetFocus();

  // --- coordinates ---
  QRectF LocalRect() const { return QRectF(0, 0, FWidth, FHeight); }
  // Local units to the parent's units (position, then rotation about the centre).
  QTransform LocalToParent() const;
  // Local units to the surface this object lies on (its GUI layer, or the scene).
  QTransform LocalToAbsolute() const;
  QPointF LocalToAbsolute(const QPointF& p) const { return LocalToAbsolute().map(p); }
  QPointF AbsoluteToLocal(const QPointF& p) const;
  // This object's rectangle in the units of another object on the same surface.
  QRectF MapRectTo(const TvxVisualObject* other) const;
  // The topmost object of this subtree under the local point that takes the mouse (style
  // trees take none). A list may override it to test only the rows it shows.
  virtual TvxVisualObject* ObjectAtPoint(const QPointF& local);
  // Paints a child and its subtree; visible is the part of this object's units that can be
  // seen (children wholly outside it are skipped when they clip or have no children).
  static void PaintChild(QPainter& Canvas, TvxVisualObject* child, const QRectF& visible);
  // How far beyond its rectangle this object may draw: the room of its effects and of those
  // in its style tree, and a unit for smoothed edges.
  float PaintMargin() const;
  // A running loop turns this object (a spinning disc).
  bool TurnsInALoop() const;
  // The distance from the centre within which the object draws, at any angle.
  virtual float TurnRadius() const;
  // Drawn by world transform t from a picture turned once to a whole step: that step, the
  // same each time it comes round; -1 when it is drawn at its exact angle.
  virtual int TurnStep(const QTransform&) const { return -1; }

  // Whether any child draws (an animation child does not: it only moves this object).
  bool HasVisualChildren() const {
    for (TvxObject* c : ChildList())
      if (!c->IsAnimation()) return true;
    return false;
  }

  // --- layout ---
  // Places the children by their Align within the padded rectangle. Runs before painting
  // and hit testing when something asked for it; call it directly only in tests.
  virtual void Realign();
  void NeedRealign();

  // --- style ---
  const QString& Resource() const { return FResource; }
  void SetResource(const QString& name);
  virtual QString DefaultStyleName() const { return {}; }
  // Builds the style tree when it is missing; true when the control has one now.
  bool EnsureStyle();
  TvxVisualObject* StyleRoot() const { return FStyleRoot; }
  // A part of the style tree by its StyleName (depth first, without case).
  TvxObject* FindStyleResource(const QString& styleName) const;
  template <class T>
  T* FindStyleResource(const QString& n) const { return dynamic_cast<T*>(FindStyleResource(n)); }

  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;
  bool GetStateProperty(const QString& name, bool& value) const override;
  void Changed() override;
  void Repaint() { Changed(); }
  // A button with a modal result asks its ancestors, nearest first, to take it (a pop-up
  // does and closes); return true when taken.
  virtual bool AcceptModalResult(int) { return false; }

  // --- events ---
  TvxEvent<TNotifyEvent> OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnEnter, OnExit,
      OnResize;
  TvxEvent<TMouseEvent> OnMouseDown, OnMouseUp;
  TvxEvent<TMouseMoveEvent> OnMouseMove;
  TvxEvent<TMouseWheelEvent> OnMouseWheel;
  TvxEvent<TKeyEvent> OnKeyDown, OnKeyUp;

 protected:
  bool IsVisual() const override { return true; }
  void CollectTriggerScope(std::vector<TvxObject*>& out) const override;
  void ChildrenChanged() override { NeedRealign(); }

  virtual void Paint(QPainter& Canvas, const QRectF& ARect);
  virtual void AfterPaint(QPainter& Canvas, const QRectF& ARect);
  // Paints the children in order through PaintChild; a long list may paint only its rows
  // within AVisible (this object's units).
  virtual void PaintChildren(QPainter& Canvas, const QRectF& AVisible);
  // Where the content lies: the local rectangle less the padding.
  QRectF ContentRect() const;

  virtual void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  virtual void MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled);
  virtual void DblClick();
  virtual void Click();
  virtual void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, QChar& KeyChar, TShiftState Shift);
  // Text typed, or committed by an input method.
  virtual void InputText(const QString&) {}
  // Text committed by an input method; passes it to InputText.
  virtual void InputCommit(const QString& text) { InputText(text); }
  // The input method's text being composed (empty when composing ends).
  virtual void InputPreedit(const QString&) {}
  // Where the caret is, in local units, for the input method's window.
  virtual QRectF InputCursorRect() const { return LocalRect(); }
  virtual void EnterFocus();
  virtual void ExitFocus();
  virtual void Resized();
  // After the style tree was built: find the parts and fill them.
  virtual void ApplyStyleLookup() {}
  // Before the style tree is freed: forget pointers into it.
  virtual void FreeStyle() {}

 private:
  void FreeStyleTree();
  // Without a style tree, and named a style (its own or a default one).
  bool StyleWanted() const {
    return !FStyleRoot && (!FResource.isEmpty() || !DefaultStyleName().isEmpty());
  }
  // Builds the style again from the holders of now, when one was built or looked for.
  void RebuildStyle();
  // A new style tree takes the control's state: triggers on stateName move to their end.
  void ApplyStateToStyle(const QString& stateName);
  void SetMouseOver(bool v);
  void SetPressed(bool v);
  void SetFocused(bool v);

  TvxPoint FPosition;
  float FWidth = 50, FHeight = 50, FRotateAngle = 0, FOpacity = 1;
  TvxAlign FAlign = vaNone;
  TvxBounds FPadding;
  bool FClipChildren = false, FEnabled = true, FHitTest = true, FShowHint = false;
  bool FCanFocus = false, FDragDisableHighlight = false, FHoverWithParent = false;
  QString FHint, FResource;
  TCursor FCursor = crDefault;
  bool FIsMouseOver = false, FIsPressed = false, FIsFocused = false;
  bool FNeedsRealign = false, FStyleTried = false;
  int FStyleGeneration = 0;  // TvxResources::Generation() when the style was looked for
  TvxVisualObject* FStyleRoot = nullptr;
  TvxVisualObject* FStyleOwner = nullptr;  // set on the root of a style tree

  friend class TdxScene;
  friend class TvxObject;
  friend class SceneRenderer;
  friend class SceneInput;
  friend class TdxGUIObjectLayer;
};

inline TvxVisualObject* AsVisual(TvxObject* o) {
  return o && o->IsVisual2D() ? static_cast<TvxVisualObject*>(o) : nullptr;
}
inline const TvxVisualObject* AsVisual(const TvxObject* o) {
  return o && o->IsVisual2D() ? static_cast<const TvxVisualObject*>(o) : nullptr;
}
