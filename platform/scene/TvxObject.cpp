/*
 * Keeps the scene tree. Each node owns its children through a list of raw pointers and frees them,
 * holds a parent pointer, and keeps a count of effect children that is updated as children attach
 * and leave. Every move goes through SetParentAt. It first detaches the object, which notifies the
 * scene and the old parent, and then attaches it, which notifies the new parent, the object itself
 * and the scene. Lookups walk down depth first (bindings, names) or up (scene, style owner,
 * visibility). Animations are created as children of the object they move, and triggers are
 * reached through weak pointers, because running one may free another.
 */
#include "platform/scene/TvxObject.h"

#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxEffect.h"
#include "platform/scene/TvxVisualObject.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <thread>

// The alive token is a shared byte whose only job is to expire together with this object; TvxWeak
// watches it through a weak_ptr.
TvxObject::TvxObject() : FAlive(std::make_shared<char>(0)) {}

// FDestroying is set first, so a child that detaches while this object is dying leaves the list
// without notices.
TvxObject::~TvxObject() {
  FDestroying = true;
  // Children first, last to first; nobody needs to hear of them leaving.
  while (!FChildren.empty()) {
    TvxObject* c = FChildren.back();
    FChildren.pop_back();
    // Clearing the child's parent and effect flag first means its own destructor finds no parent,
    // so it never touches this list or the counter while the loop runs.
    c->FParent = nullptr;
    c->FCountedEffect = false;
    delete c;
  }
  FEffectCount = 0;
  DetachFromParent();
}

void TvxObject::LeaveChildList() {
  auto& v = FParent->FChildren;
  // Searched from the back: children freed last to first are found at once.
  auto it = std::find(v.rbegin(), v.rend(), this);
  // std::next(it).base() turns the reverse iterator into a forward iterator on the same element; a
  // match at rbegin() gives end()-1.
  if (it != v.rend()) v.erase(std::next(it).base());
  if (FCountedEffect) {
    --FParent->FEffectCount;
    FCountedEffect = false;
  }
  FParent = nullptr;
}

// The scene hears ObjectRemoved while the object still hangs in the tree. The old parent's
// ChildrenChanged and Changed come only after the list and the effect count have been updated.
void TvxObject::DetachFromParent() {
  if (!FParent) return;
  TvxObject* old = FParent;
  if (old->FDestroying) {  // the parent goes too: nobody needs to hear of it
    LeaveChildList();
    return;
  }
  if (TdxScene* s = Scene()) {
    s->ObjectRemoved(this);
    // An effect is repainted away while its room still counts.
    if (FCountedEffect) old->Changed();
  }
  LeaveChildList();
  old->ChildrenChanged();
  old->Changed();
}

void TvxObject::AttachTo(TvxObject* parent, int index) {
  if (!parent) return;
  // The index is clamped to the range 0 to the child count: with 5 children, 9 becomes 5 (append)
  // and -2 becomes 0.
  index = std::clamp(index, 0, int(parent->FChildren.size()));
  parent->FChildren.insert(parent->FChildren.begin() + index, this);
  FParent = parent;
  if (IsEffect()) {
    FCountedEffect = true;
    ++parent->FEffectCount;
  }
  // The parent hears of the new child before the child hears of its new parent, and the scene is
  // told last, once the tree link is complete.
  parent->ChildrenChanged();
  ParentChanged();
  if (TdxScene* s = Scene()) {
    s->SubtreeAttached(this);
    s->ObjectChanged(this);
  }
}

void TvxObject::SetParent(TvxObject* parent) {
  if (parent == FParent) return;
  // A null parent detaches the object without freeing it; the index 0 is not used in that case.
  SetParentAt(parent, parent ? parent->ChildrenCount() : 0);
}

void TvxObject::SetParentAt(TvxObject* parent, int index) {
  // The walk goes from the new parent up to the root. If it meets this object, the move would make
  // a cycle (including parent == this), so the tree is left unchanged.
  for (TvxObject* p = parent; p; p = p->FParent)
    if (p == this) return;  // never below itself
  // Moving within the same parent also detaches first, so index counts positions in the list
  // without this object.
  DetachFromParent();
  if (!parent) {
    ParentChanged();
    return;
  }
  AttachTo(parent, index);
}

int TvxObject::Index() const {
  if (!FParent) return -1;
  auto& v = FParent->FChildren;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : int(it - v.begin());
}

void TvxObject::BringToFront() {
  if (TvxObject* p = FParent) {
    auto& v = p->FChildren;
    // The end of the child list is the front in drawing order; the start is the back.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
    p->ChildrenChanged();
    Changed();
  }
}

void TvxObject::SendToBack() {
  if (TvxObject* p = FParent) {
    auto& v = p->FChildren;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
    p->ChildrenChanged();
    Changed();
  }
}

void TvxObject::DeleteChildren() {
  while (!FChildren.empty()) delete FChildren.back();
}

// Walks up to the root and returns what the root's virtual Scene() answers. A base-type root has
// no parent, so it falls into the o == this case and answers nullptr.
TdxScene* TvxObject::Scene() const {
  const TvxObject* o = this;
  while (o->FParent) o = o->FParent;
  if (o == this) return nullptr;
  return o->Scene();
}

// Returns the first visual object, from this one upward, that has a style owner set.
TvxVisualObject* TvxObject::StyleOwner() const {
  for (const TvxObject* o = this; o; o = o->FParent) {
    if (auto* v = AsVisual(o))
      if (v->FStyleOwner) return v->FStyleOwner;
  }
  return nullptr;
}

void TvxObject::SetVisible(bool v) {
  if (FVisible == v) return;
  FVisible = v;
  if (FParent) FParent->ChildrenChanged();
  if (TdxScene* s = Scene()) {
    // Styles are built only when the object turns visible and something below it was waiting for
    // it to show.
    if (v && FStylesWaiting) s->SubtreeShown(this);
    // The parent is named, when there is one, so the repaint covers the area where this object
    // was.
    s->ObjectChanged(FParent ? FParent : this);
  }
}

bool TvxObject::IsVisibleEffective() const {
  for (const TvxObject* o = this; o; o = o->FParent)
    if (!o->FVisible) return false;
  return true;
}

TvxObject* TvxObject::FindBinding(const QString& name) const {
  // Matching is case-insensitive and skips empty binding names. This object is tested before its
  // children, and the children in list order, so the first match wins.
  if (FBindingName.compare(name, Qt::CaseInsensitive) == 0 && !FBindingName.isEmpty())
    return const_cast<TvxObject*>(this);
  for (TvxObject* c : FChildren)
    if (TvxObject* f = c->FindBinding(name)) return f;
  return nullptr;
}

QString TvxObject::Binding(const QString& name) const {
  TvxObject* o = FindBinding(name);
  return o ? o->BindingValue() : QString();
}

void TvxObject::SetBinding(const QString& name, const QString& value) {
  // An unknown name does nothing.
  if (TvxObject* o = FindBinding(name)) o->SetBindingValue(value);
}

TvxObject* TvxObject::FindName(const QString& name) const {
  if (!FName.isEmpty() && FName.compare(name, Qt::CaseInsensitive) == 0)
    return const_cast<TvxObject*>(this);
  for (TvxObject* c : FChildren)
    if (TvxObject* f = c->FindName(name)) return f;
  return nullptr;
}

bool TvxObject::SamePath(const QString& a, const char* b) {
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// These base answers of false mean the path is unknown; overrides test their own paths and fall
// back here.
bool TvxObject::GetFloatProperty(const QString&, float&) const { return false; }
bool TvxObject::SetFloatProperty(const QString&, float) { return false; }
bool TvxObject::GetColorProperty(const QString&, TAlphaColor&) const { return false; }
bool TvxObject::SetColorProperty(const QString&, TAlphaColor) { return false; }

bool TvxObject::GetStateProperty(const QString& name, bool& value) const {
  if (SamePath(name, "IsVisible") || SamePath(name, "Visible")) {
    value = FVisible;
    return true;
  }
  return false;
}

void TvxObject::StopPropertyAnimation(const QString& path) {
  // The children are copied and the hits held weakly, because stopping one animation may change
  // the child list or free another hit.
  std::vector<TvxObject*> kids = FChildren;
  std::vector<TvxWeak<TvxAnimation>> hits;
  for (TvxObject* c : kids)
    if (auto* a = dynamic_cast<TvxAnimation*>(c))
      if (a->Running() && a->Animates(path)) hits.emplace_back(a);
  for (auto& w : hits)
    if (TvxAnimation* a = w.get()) a->StopAtCurrent();
}

namespace {

TvxFloatAnimation* MakeFloat(TvxObject* self, const QString& path, float to, float d,
                             TvxAnimationType t, TvxInterpolationType i) {
  // The running animation of the same path is stopped before the new one is parented, so the new
  // animation is never among those stopped.
  if (self->StopsSamePropertyAnimations()) self->StopPropertyAnimation(path);
  auto* a = new TvxFloatAnimation;
  a->SetPropertyName(path);
  a->SetStartFromCurrent(true);
  a->SetStopValue(to);
  a->SetDuration(d);
  a->SetAnimationType(t);
  a->SetInterpolation(i);
  a->SetParent(self);
  return a;
}

}  // namespace

void TvxObject::AnimateFloat(const QString& APropertyName, float NewValue, float Duration,
                             TvxAnimationType AType, TvxInterpolationType AInterpolation) {
  if (!Visible() || !Scene()) return;
  TvxFloatAnimation* a = MakeFloat(this, APropertyName, NewValue, Duration, AType, AInterpolation);
  a->SetFreeOnFinish(true);
  TvxWeak<TvxFloatAnimation> w(a);
  a->Start();
  // If Start() already freed the animation, w reads null; if it left the animation alive but not
  // running, it is freed here.
  if (w && !w->Running()) delete w.get();
}

void TvxObject::AnimateFloatWait(const QString& APropertyName, float NewValue, float Duration,
                                 TvxAnimationType AType, TvxInterpolationType AInterpolation) {
  TdxScene* scene = Scene();
  if (!Visible() || !scene) return;
  TvxWeak<TvxFloatAnimation> a =
      MakeFloat(this, APropertyName, NewValue, Duration, AType, AInterpolation);
  a->Start();
  QPointer<TdxScene> sceneGuard(scene);
  // With a manual clock the loop yields instead of blocking for events. The animation is not
  // free-on-finish, so it stays alive until the delete below, which does nothing if something else
  // freed it.
  while (a && a->Running() && sceneGuard && !sceneGuard->Terminating()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (a && a->Running()) {
      if (sceneGuard && !sceneGuard->Clock().IsManual())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
      else
        std::this_thread::yield();
    }
  }
  delete a.get();
}

void TvxObject::AnimateColor(const QString& APropertyName, const QString& NewValue,
                             float Duration, TvxAnimationType AType,
                             TvxInterpolationType AInterpolation) {
  if (!Visible() || !Scene()) return;
  if (StopsSamePropertyAnimations()) StopPropertyAnimation(APropertyName);
  auto* a = new TvxColorAnimation;
  a->SetPropertyName(APropertyName);
  a->SetStartFromCurrent(true);
  a->SetStopValue(NewValue);
  a->SetDuration(Duration);
  a->SetAnimationType(AType);
  a->SetInterpolation(AInterpolation);
  a->SetFreeOnFinish(true);
  a->SetParent(this);
  TvxWeak<TvxColorAnimation> w(a);
  a->Start();
  if (w && !w->Running()) delete w.get();
}

void TvxObject::CollectTriggerScope(std::vector<TvxObject*>& out) const {
  for (TvxObject* c : FChildren) out.push_back(c);
}

void TvxObject::StateChanged(const QString& stateName) {
  std::vector<TvxObject*> scope;
  CollectTriggerScope(scope);
  std::vector<TvxWeak<TvxObject>> weak;
  // The animation and effect children are gathered as weak pointers before any trigger runs, so
  // one freed by an earlier trigger is skipped.
  for (TvxObject* o : scope)
    if (o->IsAnimation() || o->IsEffect()) weak.emplace_back(o);
  for (auto& w : weak) {
    TvxObject* o = w.get();
    if (!o) continue;
    if (o->IsAnimation())
      static_cast<TvxAnimation*>(o)->StartTrigger(this, stateName);
    else if (o->IsEffect())
      static_cast<TvxEffect*>(o)->StartTrigger(this, stateName);
  }
}

void TvxObject::Changed() {
  // Outside a scene nothing is repainted.
  if (TdxScene* s = Scene()) s->ObjectChanged(this);
}
