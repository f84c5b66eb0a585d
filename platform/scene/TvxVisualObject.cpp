/*
 * The 2-D scene object's behaviour: setters that report changes to the scene, transforms built
 * from position and rotation, hit testing, layout requests and a style tree built on demand.
 * SetResource frees the old tree, then either builds the new one through EnsureStyle or leaves it
 * to the scene until a hidden ancestor is shown. EnsureStyle looks the name up in the nearest
 * layer's holder, then the default holder. It hangs the root on this object outside the child
 * list, lays it out, lets the subclass fill its parts, starts untriggered animations and replays
 * hover and press. FreeStyleTree calls FreeStyle before deleting, so subclasses can drop pointers
 * into the tree first.
 */
#include "platform/scene/TvxVisualObject.h"

#include "platform/scene/SceneFire.h"
#include "platform/scene/SceneLayout.h"
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxEffect.h"
#include "platform/scene/TvxResources.h"

#include <algorithm>

TvxVisualObject::TvxVisualObject() { FKind |= kKindVisual; }

TvxVisualObject::~TvxVisualObject() {
  FKind = 0;
  if (TdxScene* s = Scene()) s->ObjectRemoved(this);
  FreeStyleTree();
}

void TvxVisualObject::SetPosition(float x, float y) {
  // When the place is unchanged nothing is reported; otherwise Changed runs both before and after
  // the move, so the scene hears of both areas.
  if (FPosition.X == x && FPosition.Y == y) return;
  Changed();  // the old place
  FPosition = {x, y};
  Changed();
}

void TvxVisualObject::SetSize(float w, float h) {
  // Negative sizes clamp to zero: SetSize(-5, 10) stores 0 by 10, and the comparison below uses
  // the clamped values.
  w = std::max(0.0f, w);
  h = std::max(0.0f, h);
  if (FWidth == w && FHeight == h) return;
  Changed();
  FWidth = w;
  FHeight = h;
  // A style tree or children depend on this size, so they are placed again; an aligned object also
  // changes its parent's layout.
  if (FStyleRoot || ChildrenCount() > 0) NeedRealign();
  if (FAlign != vaNone)
    if (auto* p = AsVisual(Parent())) p->NeedRealign();
  Resized();
  Changed();
}

void TvxVisualObject::SetBounds(float x, float y, float w, float h) {
  SetPosition(x, y);
  SetSize(w, h);
}

void TvxVisualObject::SetRotateAngle(float a) {
  if (FRotateAngle == a) return;
  // When the scene says this object turns alone, the angle is stored and the scene told through
  // Turned, without the Changed pair the other path sends.
  if (TdxScene* s = Scene(); s && s->TurnsAlone(this)) {
    FRotateAngle = a;
    s->Turned(this);
    return;
  }
  Changed();
  FRotateAngle = a;
  Changed();
}

void TvxVisualObject::SetAlign(TvxAlign a) {
  if (FAlign == a) return;
  FAlign = a;
  // A visual parent only queues a realign, while a GUI layer parent realigns at once.
  if (auto* p = AsVisual(Parent())) p->NeedRealign();
  else if (auto* l = AsLayer(Parent())) l->Realign();
}

void TvxVisualObject::SetPadding(const TvxBounds& p) {
  if (FPadding == p) return;
  FPadding = p;
  // Padding moves the content rectangle, so the children must be placed again.
  NeedRealign();
  Changed();
}

void TvxVisualObject::SetClipChildren(bool c) {
  if (FClipChildren == c) return;
  FClipChildren = c;
  if (TdxScene* s = Scene()) s->SurfaceChanged(this);
}

void TvxVisualObject::SetOpacity(float o) {
  // The value is clamped before the comparison: 1.5 is stored as 1, and setting 1.5 again returns
  // early.
  o = std::clamp(o, 0.0f, 1.0f);
  if (FOpacity == o) return;
  FOpacity = o;
  Changed();
}

void TvxVisualObject::SetEnabled(bool e) {
  if (FEnabled == e) return;
  FEnabled = e;
  StateChanged(QStringLiteral("Enabled"));
  Changed();
}

void TvxVisualObject::SetCursor(TCursor c) {
  FCursor = c;
  if (TdxScene* s = Scene()) s->CursorChanged();
}

void TvxVisualObject::SetVisible(bool v) {
  if (Visible() == v) return;
  // Changed is sent while the object is visible in both directions: before hiding, and after
  // showing.
  if (!v) Changed();
  TvxObject::SetVisible(v);
  if (v) {
    Changed();
    // Animations that were asked to start while hidden stay stopped; enabled ones start now.
  }
  StateChanged(QStringLiteral("IsVisible"));
}

float TvxVisualObject::AbsoluteOpacity() const {
  // Ancestors multiply in through their stored opacity, not PaintOpacity; non-visual ancestors
  // that are not TdxVisualObject are passed over. Example: 0.5 under a parent of 0.5 gives 0.25.
  float o = FOpacity;
  for (TvxObject* p = Parent(); p; p = p->Parent()) {
    if (auto* v = AsVisual(p)) o *= v->FOpacity;
    else if (auto* d = dynamic_cast<TdxVisualObject*>(p)) o *= d->Opacity();
  }
  return o;
}

bool TvxVisualObject::AbsoluteEnabled() const {
  // The walk starts at this object; any disabled visual object on the way gives false, and
  // non-visual ancestors are passed over.
  for (const TvxObject* p = this; p; p = p->Parent())
    if (auto* v = AsVisual(p))
      if (!v->FEnabled) return false;
  return true;
}

void TvxVisualObject::SetFocus() {
  if (TdxScene* s = Scene()) s->SetFocused(this);
}

QTransform TvxVisualObject::LocalToParent() const {
  QTransform t;
  t.translate(FPosition.X, FPosition.Y);
  // Rotation is about the centre: the point is moved by minus half the size, turned, moved back,
  // then moved by the position.
  if (FRotateAngle != 0) {
    t.translate(FWidth / 2, FHeight / 2);
    t.rotate(FRotateAngle);
    t.translate(-FWidth / 2, -FHeight / 2);
  }
  return t;
}

QTransform TvxVisualObject::LocalToAbsolute() const {
  QTransform t = LocalToParent();
  // Each parent's transform is applied after the child's. The walk stops at the first non-visual
  // ancestor, so the result is in that surface's units.
  for (TvxObject* p = Parent(); p; p = p->Parent()) {
    auto* v = AsVisual(p);
    if (!v) break;
    t = t * v->LocalToParent();
  }
  return t;
}

QPointF TvxVisualObject::AbsoluteToLocal(const QPointF& p) const {
  return LocalToAbsolute().inverted().map(p);
}

QRectF TvxVisualObject::MapRectTo(const TvxVisualObject* other) const {
  QRectF abs = LocalToAbsolute().mapRect(LocalRect());
  if (!other) return abs;
  // Mapped into other's local units through the inverse of its absolute transform.
  return other->LocalToAbsolute().inverted().mapRect(abs);
}

TvxVisualObject* TvxVisualObject::ObjectAtPoint(const QPointF& local) {
  if (!Visible()) return nullptr;
  const bool inside = LocalRect().contains(local);
  // A clipping object hides its descendants outside its rectangle, so such points miss the whole
  // subtree.
  if (FClipChildren && !inside) return nullptr;
  const auto& kids = ChildList();
  // Children are tried last first, the order that puts those drawn on top ahead. The style tree is
  // not in this list, so it is never hit.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* c = AsVisual(*it);
    if (!c || !c->Visible()) continue;
    QPointF cl;
    // An unturned child needs only its position taken off; a turned one uses the inverse of its
    // transform.
    if (c->FRotateAngle == 0) {
      cl = local - QPointF(c->FPosition.X, c->FPosition.Y);
      // A leaf, or a child that clips, lies within its own rectangle.
      if ((c->ChildrenCount() == 0 || c->FClipChildren) && !c->LocalRect().contains(cl)) continue;
    } else {
      bool ok = true;
      const QTransform inv = c->LocalToParent().inverted(&ok);
      // A transform that cannot be inverted leaves the child out of the test.
      if (!ok) continue;
      cl = inv.map(local);
    }
    if (TvxVisualObject* h = c->ObjectAtPoint(cl)) return h;
  }
  // This object answers only inside its own rectangle and with HitTest on. A hit on a child lying
  // outside a non-clipping parent still counts.
  return (inside && FHitTest) ? this : nullptr;
}

QRectF TvxVisualObject::ContentRect() const {
  // Padding wider than the object gives an empty rectangle: width 100 with left 10 and right 95
  // gives width 0, not -5.
  return QRectF(FPadding.Left, FPadding.Top,
                std::max(0.0f, FWidth - FPadding.Left - FPadding.Right),
                std::max(0.0f, FHeight - FPadding.Top - FPadding.Bottom));
}

void TvxVisualObject::Realign() {
  // The flag is cleared first, so a request made while the children are placed is queued again,
  // not lost.
  FNeedsRealign = false;
  vgAlignChildren(ChildList(), ContentRect(), LocalRect());
  // The style root fills the whole local rectangle; padding does not apply to it.
  if (FStyleRoot) FStyleRoot->SetBounds(0, 0, FWidth, FHeight);
}

void TvxVisualObject::NeedRealign() {
  // Requests coalesce: only the first since the last Realign reaches the scene.
  if (FNeedsRealign) return;
  FNeedsRealign = true;
  if (TdxScene* s = Scene()) s->NeedRealign(this);
}

void TvxVisualObject::SetResource(const QString& name) {
  // The same name returns early, except when a lookup failed and no tree exists; that case looks
  // again.
  if (FResource == name && (FStyleRoot || !FStyleTried)) return;
  FResource = name;
  if (FStyleRoot) Changed();  // the old look goes with the room of its effects
  FreeStyleTree();
  // Clearing the tried flag lets EnsureStyle look the name up afresh.
  FStyleTried = false;
  // In a scene the new look is built at once, or when its hidden part is first shown; parts
  // of a style tree wait for their paint.
  if (Scene() && !StyleOwner()) {
    // StyleOwner is set only on the root of a style tree, so parts inside a tree skip this and
    // build at paint.
    if (TvxObject* hidden = TdxScene::NearestHidden(this))
      TdxScene::StyleWaitsForShow(this, hidden);
    else
      EnsureStyle();
  }
  Changed();
}

void TvxVisualObject::RebuildStyle() {
  // Nothing to rebuild when no style was ever built or looked for.
  if (!FStyleRoot && !FStyleTried) return;
  const bool had = FStyleRoot != nullptr;
  if (had) Changed();
  FreeStyleTree();
  FStyleTried = false;
  // Changed runs again when a new tree was built, or when an old one was removed.
  if (EnsureStyle() || had) Changed();
}

namespace {
TvxResources* LayerStyle(const TvxObject* o) {
  // The style holder of the nearest GUI layer up the chain, or nullptr when none lies above.
  for (const TvxObject* p = o; p; p = p->Parent())
    if (auto* l = AsLayer(p)) return l->Style();
  return nullptr;
}

// Lays out a subtree at once, parents before children (a style built during a paint must be
// in place for that paint).
void LayoutSubtree(TvxVisualObject* o) {
  // Parents first, because a parent's Realign sets the bounds its children lay out within.
  o->Realign();
  for (TvxObject* c : o->ChildList())
    if (auto* v = AsVisual(c)) LayoutSubtree(v);
}

void StartEnabledAnimations(TvxObject* o) {
  for (TvxObject* c : o->ChildList()) {
    if (c->IsAnimation()) {
      auto* a = static_cast<TvxAnimation*>(c);
      // Only enabled, untriggered animations that are not yet running and are effectively visible
      // start. An animation's own children are not searched.
      if (a->Enabled() && a->Trigger().isEmpty() && !a->Running() && c->IsVisibleEffective())
        a->Start();
    } else {
      StartEnabledAnimations(c);
    }
  }
}
}  // namespace

bool TvxVisualObject::EnsureStyle() {
  if (FStyleRoot) return true;
  // A name no holder knew is looked for again once styles were added.
  const int generation = TvxResources::Generation();
  // A failed lookup is not repeated until TvxResources::Generation changes, that is, until styles
  // are added.
  if (FStyleTried && FStyleGeneration == generation) return false;
  const QString name = FResource.isEmpty() ? DefaultStyleName() : FResource;
  if (name.isEmpty()) {
    // No name at all is also remembered as tried, so the default name is not asked for again each
    // paint.
    FStyleTried = true;
    FStyleGeneration = generation;
    return false;
  }
  TdxScene* scene = Scene();
  if (!scene) return false;  // tried again once in a scene
  FStyleTried = true;
  FStyleGeneration = generation;
  TvxVisualObject* root = nullptr;
  // The layer's holder is used only when it knows the name; otherwise the default holder is asked.
  if (TvxResources* r = LayerStyle(this); r && r->HasStyle(name)) root = r->CreateStyle(name);
  if (!root) root = TvxResources::Default().CreateStyle(name);
  // Not found: the tried flag stays set, so a retry waits for a new generation.
  if (!root) return false;
  root->FParent = this;  // owned here, outside the children
  root->FStyleOwner = this;
  FStyleRoot = root;
  // The root is sized to the control before its subtree is laid out.
  root->SetBounds(0, 0, FWidth, FHeight);
  LayoutSubtree(root);
  ApplyStyleLookup();
  StartEnabledAnimations(root);
  // Built under the pointer or while pressed: the look of that state, not the resting one.
  if (FIsMouseOver) ApplyStateToStyle(QStringLiteral("IsMouseOver"));
  if (FIsPressed) ApplyStateToStyle(QStringLiteral("IsPressed"));
  Changed();
  // Checked again after the subclass hook and the state replays have run.
  return FStyleRoot != nullptr;
}

void TvxVisualObject::ApplyStateToStyle(const QString& stateName) {
  if (!FStyleRoot) return;
  // Parts are gathered before any trigger runs and held weakly, so a part that no longer exists
  // when its turn comes is skipped.
  std::vector<TvxWeak<TvxObject>> parts;
  std::vector<TvxObject*> stack{FStyleRoot};
  while (!stack.empty()) {
    TvxObject* o = stack.back();
    stack.pop_back();
    if (o->IsAnimation() || o->IsEffect()) parts.emplace_back(o);
    for (TvxObject* c : o->ChildList()) stack.push_back(c);
  }
  for (auto& w : parts) {
    TvxObject* o = w.get();
    if (!o) continue;
    if (o->IsAnimation())
      static_cast<TvxAnimation*>(o)->ApplyTrigger(this, stateName);
    else if (o->IsEffect())
      static_cast<TvxEffect*>(o)->StartTrigger(this, stateName);
  }
}

namespace {
// The room the effects of a style part and of the parts within it need.
float StyleReach(const TvxObject* o) {
  float inner = 0;
  for (const TvxObject* c : o->ChildList())
    if (c->IsVisual2D()) inner = std::max(inner, StyleReach(c));
  // Nested reaches add up: a part whose effects reach 4, holding a child that reaches 3, needs 7.
  return vgEffectsReach(o) + inner;
}
}  // namespace

float TvxVisualObject::PaintMargin() const {
  // The style's parts lie within the control; their effects reach out with them.
  return 1 + vgEffectsReach(this) + (FStyleRoot ? StyleReach(FStyleRoot) : 0);
}

void TvxVisualObject::FreeStyleTree() {
  if (!FStyleRoot) return;
  // FreeStyle runs while the tree still exists, so a subclass can drop its pointers into it.
  FreeStyle();
  TvxVisualObject* r = FStyleRoot;
  FStyleRoot = nullptr;
  r->FParent = nullptr;  // not among the children: nothing to detach
  delete r;
}

TvxObject* TvxVisualObject::FindStyleResource(const QString& styleName) const {
  // A lookup builds a missing style even through this const method, so asking a hidden control for
  // a part builds its tree.
  if (!FStyleRoot) const_cast<TvxVisualObject*>(this)->EnsureStyle();
  if (!FStyleRoot) return nullptr;
  std::vector<TvxObject*> stack{FStyleRoot};
  while (!stack.empty()) {
    TvxObject* o = stack.back();
    stack.pop_back();
    // Names compare without case; a part with an empty StyleName never matches.
    if (!o->StyleName().isEmpty() && o->StyleName().compare(styleName, Qt::CaseInsensitive) == 0)
      return o;
    const auto& k = o->ChildList();
    // Children are pushed in reverse so the first pops first: a depth-first walk in child order,
    // and the first match wins.
    for (auto it = k.rbegin(); it != k.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void TvxVisualObject::CollectTriggerScope(std::vector<TvxObject*>& out) const {
  // The base scope, then every object of the style tree, root included.
  TvxObject::CollectTriggerScope(out);
  if (!FStyleRoot) return;
  std::vector<TvxObject*> stack{FStyleRoot};
  while (!stack.empty()) {
    TvxObject* o = stack.back();
    stack.pop_back();
    out.push_back(o);
    for (TvxObject* c : o->ChildList()) stack.push_back(c);
  }
}

bool TvxVisualObject::GetFloatProperty(const QString& path, float& v) const {
  // The known paths are read directly, anything else goes to the base; true means the path was
  // known.
  if (SamePath(path, "Position.X")) v = FPosition.X;
  else if (SamePath(path, "Position.Y")) v = FPosition.Y;
  else if (SamePath(path, "Width")) v = FWidth;
  else if (SamePath(path, "Height")) v = FHeight;
  else if (SamePath(path, "Opacity")) v = FOpacity;
  else if (SamePath(path, "RotateAngle")) v = FRotateAngle;
  else return TvxObject::GetFloatProperty(path, v);
  return true;
}

bool TvxVisualObject::SetFloatProperty(const QString& path, float v) {
  // Writes go through the setters, so clamping and notifications apply: Width -3 stores 0.
  if (SamePath(path, "Position.X")) SetPositionX(v);
  else if (SamePath(path, "Position.Y")) SetPositionY(v);
  else if (SamePath(path, "Width")) SetWidth(v);
  else if (SamePath(path, "Height")) SetHeight(v);
  else if (SamePath(path, "Opacity")) SetOpacity(v);
  else if (SamePath(path, "RotateAngle")) SetRotateAngle(v);
  else return TvxObject::SetFloatProperty(path, v);
  return true;
}

bool TvxVisualObject::GetStateProperty(const QString& name, bool& v) const {
  if (SamePath(name, "IsMouseOver")) v = FIsMouseOver;
  else if (SamePath(name, "IsPressed")) v = FIsPressed;
  else if (SamePath(name, "IsFocused")) v = FIsFocused;
  else if (SamePath(name, "Enabled") || SamePath(name, "IsEnabled")) v = FEnabled;
  else return TvxObject::GetStateProperty(name, v);
  return true;
}

void TvxVisualObject::Changed() {
  // An object in no scene reports nothing.
  if (TdxScene* s = Scene()) s->ObjectChanged(this);
}

void TvxVisualObject::SetMouseOver(bool v) {
  // Each state setter returns when nothing changes, then names the state to StateChanged before
  // repainting.
  if (FIsMouseOver == v) return;
  FIsMouseOver = v;
  StateChanged(QStringLiteral("IsMouseOver"));
  Changed();
}

void TvxVisualObject::SetPressed(bool v) {
  if (FIsPressed == v) return;
  FIsPressed = v;
  StateChanged(QStringLiteral("IsPressed"));
  Changed();
}

void TvxVisualObject::SetFocused(bool v) {
  if (FIsFocused == v) return;
  FIsFocused = v;
  StateChanged(QStringLiteral("IsFocused"));
  Changed();
}

// The base object draws nothing before or after its children.
void TvxVisualObject::Paint(QPainter&, const QRectF&) {}
void TvxVisualObject::AfterPaint(QPainter&, const QRectF&) {}

// The base hooks only fire the On* handlers; an override that skips them loses those events.
void TvxVisualObject::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  vgFire(OnMouseDown, this, b, s, x, y);
}
void TvxVisualObject::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  vgFire(OnMouseUp, this, b, s, x, y);
}
void TvxVisualObject::MouseMove(TShiftState s, float x, float y, float dx, float dy) {
  vgFire(OnMouseMove, this, s, x, y, dx, dy);
}
void TvxVisualObject::MouseEnter() { vgFire(OnMouseEnter, this); }
void TvxVisualObject::MouseLeave() { vgFire(OnMouseLeave, this); }
void TvxVisualObject::MouseWheel(TShiftState s, int d, bool& handled) {
  vgFire(OnMouseWheel, this, s, d, handled);
}
void TvxVisualObject::DblClick() { vgFire(OnDblClick, this); }
void TvxVisualObject::Click() { vgFire(OnClick, this); }
void TvxVisualObject::KeyDown(uint16_t& k, QChar& c, TShiftState s) { vgFire(OnKeyDown, this, k, c, s); }
void TvxVisualObject::KeyUp(uint16_t& k, QChar& c, TShiftState s) { vgFire(OnKeyUp, this, k, c, s); }
void TvxVisualObject::EnterFocus() { vgFire(OnEnter, this); }
void TvxVisualObject::ExitFocus() { vgFire(OnExit, this); }
void TvxVisualObject::Resized() { vgFire(OnResize, this); }
