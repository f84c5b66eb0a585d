// Pointer, wheel, key and input-method handling of the scene host.
#include "platform/scene/SceneFire.h"
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxVisualObject.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

namespace {

// Adds the pressed button to the shift state; any button other than left or right counts as
// middle.
TShiftState ButtonShift(TMouseButton b) {
  return b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle;
}

Qt::CursorShape ShapeOf(TCursor c) {
  switch (c) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crCross: return Qt::CrossCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// Empty text, control characters and DEL are rejected, so keys such as Enter or Backspace produce
// no text input.
bool Printable(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

}  // namespace

TvxVisualObject* TdxScene::ObjectAtPoint(const QPointF& scenePt, QPointF* local) {
  // The scene is updated first so that the hit test sees current positions. Top-level children are
  // tried from last to first, and the first hit wins.
  UpdateScene();
  TvxVisualObject* modal = ModalRoot();
  const auto& top = FRoot->ChildList();
  // Depth-first over the 3-D part, topmost (last drawn) first.
  std::function<TvxVisualObject*(TvxObject*)> visit = [&](TvxObject* o) -> TvxVisualObject* {
    if (!o->Visible()) return nullptr;
    if (auto* layer = dynamic_cast<TdxGUIObjectLayer*>(o)) {
      QTransform t;
      // A layer is missed when it has no surface transform, when that transform cannot be
      // inverted, or when the point falls outside its width by height.
      if (!layer->SurfaceToScene(t)) return nullptr;
      bool ok = false;
      const QPointF sp = t.inverted(&ok).map(scenePt);
      if (!ok || !QRectF(0, 0, layer->Width(), layer->Height()).contains(sp)) return nullptr;
      const auto& kids = layer->ChildList();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* c = AsVisual(*it);
        if (!c || !c->Visible()) continue;
        // A child whose own test misses lets the search go on to the children drawn beneath it.
        if (TvxVisualObject* h = c->ObjectAtPoint(c->LocalToParent().inverted().map(sp))) return h;
      }
      return nullptr;
    }
    if (auto* v = dynamic_cast<TvxVisualObject*>(o))
      return v->ObjectAtPoint(v->LocalToParent().inverted().map(scenePt));
    const auto& kids = o->ChildList();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (TvxVisualObject* h = visit(*it)) return h;
    return nullptr;
  };
  TvxVisualObject* hit = nullptr;
  for (auto it = top.rbegin(); it != top.rend() && !hit; ++it) hit = visit(*it);
  // With a modal root, a hit outside it yields nothing rather than continuing the search below.
  if (hit && modal && !InModal(hit)) hit = nullptr;
  if (hit && local) *local = ToLocal(hit, scenePt);
  return hit;
}

// Maps the point into the surface of the nearest enclosing GUI layer before AbsoluteToLocal. An
// object in no layer, or in a layer without a transform, uses the scene point as it is.
QPointF TdxScene::ToLocal(TvxVisualObject* o, const QPointF& scenePt) const {
  QPointF p = scenePt;
  for (TvxObject* a = o->Parent(); a; a = a->Parent()) {
    if (auto* layer = dynamic_cast<TdxGUIObjectLayer*>(a)) {
      QTransform t;
      if (layer->SurfaceToScene(t)) p = t.inverted().map(scenePt);
      break;
    }
  }
  return o->AbsoluteToLocal(p);
}

// Starts at o and climbs through parents while FHoverWithParent is set; null gives an empty chain.
std::vector<TvxVisualObject*> TdxScene::HoverChain(TvxVisualObject* o) {
  std::vector<TvxVisualObject*> chain;
  for (TvxVisualObject* v = o; v; v = v->FHoverWithParent ? AsVisual(v->Parent()) : nullptr)
    chain.push_back(v);
  return chain;
}

void TdxScene::SetHovered(TvxVisualObject* o) {
  TvxVisualObject* old = Hovered();
  if (old == o) return;
  FHovered = o;
  // Objects in both chains (a list, moving between its rows and its scroll bar) stay entered.
  const std::vector<TvxVisualObject*> before = HoverChain(old), after = HoverChain(o);
  auto in = [](const std::vector<TvxVisualObject*>& chain, TvxVisualObject* v) {
    return std::find(chain.begin(), chain.end(), v) != chain.end();
  };
  std::vector<TvxWeak<TvxVisualObject>> leaving, entering;
  // Objects leave innermost first and enter outermost first. For example, going from [row, list]
  // to [scroll bar, list] makes the row leave and the scroll bar enter, while the list gets
  // neither call.
  for (TvxVisualObject* v : before)
    if (!in(after, v)) leaving.emplace_back(v);
  for (auto it = after.rbegin(); it != after.rend(); ++it)
    if (!in(before, *it)) entering.emplace_back(*it);
  // Weak references are used because SetMouseOver and MouseLeave handlers may delete objects, so
  // each is checked again before every call.
  for (auto& w : leaving)
    if (TvxVisualObject* v = w.get()) {
      v->SetMouseOver(false);
      if (TvxVisualObject* again = w.get()) again->MouseLeave();
    }
  if (o && Hovered() == o) {
    for (auto& w : entering) {
      // If a handler changed the hover through a nested SetHovered, the remaining stale enters are
      // skipped.
      if (Hovered() != o) break;
      if (TvxVisualObject* v = w.get()) {
        v->SetMouseOver(true);
        if (TvxVisualObject* again = w.get()) again->MouseEnter();
      }
    }
  }
  QToolTip::hideText();
  // The hint timer restarts on every hover change, so a tooltip waits again from the start.
  if (Hovered()) FHintTimer.start(); else FHintTimer.stop();
  UpdateCursor();
}

void TdxScene::UpdateCursor() {
  // The captured object takes precedence over the hovered one. The cursor is taken from the
  // nearest visual ancestor whose cursor is not the default.
  TvxVisualObject* o = Captured() ? Captured() : Hovered();
  TCursor c = crDefault;
  for (TvxObject* p = o; p && c == crDefault; p = p->Parent())
    if (auto* v = dynamic_cast<TvxVisualObject*>(p)) c = v->Cursor();
  setCursor(ShapeOf(c));
}

void TdxScene::PointerDown(const QPointF& pt, TMouseButton b, TShiftState shift) {
  FLastPt = pt;
  FDragPending = false;
  QPointF local;
  TvxVisualObject* hit = ObjectAtPoint(pt, &local);
  // While an object holds the pointer, hover stays with it (see PointerMove).
  const bool held = Captured() != nullptr;
  if (hit && !hit->AbsoluteEnabled()) {
    if (!held) SetHovered(nullptr);
    return;  // a disabled object takes the press and does nothing with it
  }
  if (!held) SetHovered(hit);
  if (!hit) {
    // A left press on empty space arms a window drag, but only when dragging is allowed and no
    // modal root is shown. It records the window position and the pointer position, global when
    // known.
    if (b == mbLeft && FAllowDrag && !ModalRoot()) {
      FDragPending = true;
      FDragStarted = false;
      FPressPt = pt;
      FDragWindowStart = window()->pos();
      FDragGlobalStart = FHaveGlobal ? FGlobal.toPoint() : pt.toPoint();
    }
    return;
  }
  // Focus moves to the hit object, or is cleared when that object cannot take focus.
  if (hit->CanFocus())
    SetFocused(hit);
  else
    SetFocused(nullptr);
  // A second button pressed while one is held leaves the capture with the first object and its
  // button; only that button's release ends it.
  if (!Captured()) {
    FCaptured = hit;
    FPressButton = b;
    hit->SetPressed(true);
  }
  TvxWeak<TvxVisualObject> w(hit);
  hit->MouseDown(b, shift | ButtonShift(b), float(local.x()), float(local.y()));
  // MouseDown may delete the object, so the cursor is updated only while it still exists.
  if (w) UpdateCursor();
}

void TdxScene::PointerMove(const QPointF& pt, TShiftState shift) {
  if (FDragPending) {
    // FDragStarted is set before the attempt, so the system move is tried once per drag. Otherwise
    // the window follows the pointer's offset from the press: pressed at (100,100) with the window
    // at (300,200), a pointer at (110,95) puts the window at (310,195).
    if (!FDragStarted) {
      FDragStarted = true;
      QWindow* wh = window()->windowHandle();
      if (wh && FHaveGlobal && wh->startSystemMove()) {
        FDragPending = false;  // the window system moves it from here on
        return;
      }
    }
    const QPoint delta = (FHaveGlobal ? FGlobal.toPoint() : pt.toPoint()) - FDragGlobalStart;
    window()->move(FDragWindowStart + delta);
    return;
  }
  // While a pressed object holds the pointer it stays the object under it: nothing else is
  // entered, left or moved over until the release.
  UpdateScene();
  TvxVisualObject* target = Captured();
  if (!target) {
    TvxVisualObject* hit = ObjectAtPoint(pt);
    if (hit && !hit->AbsoluteEnabled()) hit = nullptr;
    SetHovered(hit);
    target = hit;
  }
  if (target && target->AbsoluteEnabled()) {
    // Both positions are mapped into the target's coordinates, so the deltas follow any layer
    // transform.
    const QPointF now = ToLocal(target, pt), before = ToLocal(target, FLastPt);
    FLastPt = pt;
    target->MouseMove(shift, float(now.x()), float(now.y()), float(now.x() - before.x()),
                      float(now.y() - before.y()));
    return;
  }
  FLastPt = pt;
}

void TdxScene::PointerUp(const QPointF& pt, TMouseButton b, TShiftState shift) {
  FLastPt = pt;
  if (FDragPending) {
    FDragPending = false;
    return;
  }
  // Held weakly because MouseUp or SetPressed may delete the object.
  TvxWeak<TvxVisualObject> cap(Captured());
  // A release of a different button while the pointer is captured takes neither branch and reaches
  // no object.
  if (cap && b == FPressButton) {
    FCaptured = nullptr;
    cap->SetPressed(false);
    const QPointF local = ToLocal(cap.get(), pt);
    cap->MouseUp(b, shift, float(local.x()), float(local.y()));
    // Click needs a left release on the same, still enabled object. Pressing a button, moving off
    // it and releasing elsewhere gives MouseUp without Click.
    if (cap && b == mbLeft && cap->AbsoluteEnabled() && ObjectAtPoint(pt) == cap.get()) cap->Click();
  } else if (!cap) {
    QPointF local;
    if (TvxVisualObject* hit = ObjectAtPoint(pt, &local); hit && hit->AbsoluteEnabled())
      hit->MouseUp(b, shift, float(local.x()), float(local.y()));
  }
  if (!Captured()) {  // released: hover follows the pointer again
    TvxVisualObject* hit = ObjectAtPoint(pt);
    SetHovered(hit && hit->AbsoluteEnabled() ? hit : nullptr);
  }
  UpdateCursor();
}

void TdxScene::PointerDoubleClick(const QPointF& pt, TMouseButton b, TShiftState shift) {
  PointerDown(pt, b, shift | ssDouble);
  // DblClick goes to whichever object holds the pointer after the press, which may be one captured
  // earlier.
  if (TvxVisualObject* c = Captured(); c && b == mbLeft) c->DblClick();
}

void TdxScene::PointerWheel(const QPointF& pt, int delta, TShiftState shift) {
  FLastPt = pt;
  TvxVisualObject* hit = ObjectAtPoint(pt);
  // The wheel passes up through visual ancestors until one handles it. It stops at a non-visual
  // ancestor, at a disabled object, or when a handler deleted the object.
  for (TvxObject* p = hit; p; p = p->Parent()) {
    auto* v = dynamic_cast<TvxVisualObject*>(p);
    if (!v) break;
    if (!v->AbsoluteEnabled()) return;
    bool handled = false;
    TvxWeak<TvxVisualObject> w(v);
    v->MouseWheel(shift, delta, handled);
    if (handled || !w) return;
  }
}

void TdxScene::PointerLeave() {
  if (!Captured()) SetHovered(nullptr);
}

// Plays a move, a press and a release at one point, so hover, capture and Click follow the same
// path as pointer input.
void TdxScene::Click(const QPointF& pt, TMouseButton b) {
  PointerMove(pt);
  PointerDown(pt, b);
  PointerUp(pt, b);
}

TvxVisualObject* TdxScene::KeyTarget() const {
  TvxVisualObject* f = Focused();
  // Keys go only to a focused object that is visible, enabled and inside the modal root; otherwise
  // they are dropped.
  if (!f || !f->IsVisibleEffective() || !f->AbsoluteEnabled() || !InModal(f)) return nullptr;
  return f;
}

void TdxScene::KeyPress(uint16_t key, QChar ch, TShiftState shift) {
  TvxVisualObject* f = KeyTarget();
  if (!f) return;
  TvxWeak<TvxVisualObject> w(f);
  uint16_t k = key;
  QChar c = ch;
  f->KeyDown(k, c, shift);
  // The character is tested after KeyDown, and if it is null then no text is input. With Ctrl or
  // Alt held, for example Ctrl+C, only KeyDown runs.
  if (w && !c.isNull() && Printable(QString(c)) && !(shift & (ssCtrl | ssAlt))) w->InputText(QString(c));
}

void TdxScene::KeyRelease(uint16_t key, QChar ch, TShiftState shift) {
  TvxVisualObject* f = KeyTarget();
  if (!f) return;
  f->KeyUp(key, ch, shift);
}

void TdxScene::CommitText(const QString& text) {
  TvxVisualObject* f = KeyTarget();
  // Empty commits are dropped, while an empty preedit is still passed on.
  if (!f || text.isEmpty()) return;
  f->InputCommit(text);
}

void TdxScene::PreeditText(const QString& text) {
  TvxVisualObject* f = KeyTarget();
  if (!f) return;
  f->InputPreedit(text);
}

