#include "platform/scene/TdxScene.h"

#include "platform/scene/SceneFire.h"
#include "platform/scene/ServerFrames.h"
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxEffect.h"
#include "platform/scene/TvxVisualObject.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

namespace {

// The invisible root of a scene's tree; it is how objects find their scene.
class SceneRoot : public TvxObject {
 public:
  explicit SceneRoot(TdxScene* s) : FScene(s) {}
  TdxScene* Scene() const override { return FScene; }

 private:
  TdxScene* FScene;
};

int Depth(const TvxObject* o) {
  int d = 0;
  for (; o; o = o->Parent()) ++d;
  return d;
}

}  // namespace

TdxScene::TdxScene(QWidget* parent) : QWidget(parent), FRoot(new SceneRoot(this)), FClock(this) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  FClock.SetOnTick([this] { platform::RunGuarded([this] { Tick(); }); });
  FClock.SetOnFrameEnd([this] { platform::RunGuarded([this] { PaintFrame(); }); });
  // Layout runs soon after a change asks for it; what moves repaints its own places.
  FLayoutTimer.setSingleShot(true);
  FLayoutTimer.setInterval(0);
  connect(&FLayoutTimer, &QTimer::timeout, this, [this] { platform::RunGuarded([this] { UpdateScene(); }); });
  FHintTimer.setSingleShot(true);
  FHintTimer.setInterval(600);
  connect(&FHintTimer, &QTimer::timeout, this, [this] {
    TvxVisualObject* o = Hovered();
    if (!o || o->Hint().isEmpty()) return;
    bool show = o->ShowHint();
    for (TvxObject* p = o->Parent(); p && !show; p = p->Parent())
      if (auto* l = dynamic_cast<TdxGUIObjectLayer*>(p)) show = l->ShowHint();
    if (!show) return;
    const QPoint global = mapToGlobal(FLastPt.toPoint());
    if (FHintHook)
      platform::RunGuarded([&] { FHintHook(o, global); });
    else
      QToolTip::showText(global, o->Hint(), this);
  });
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { FTerminating = true; });
    app->installEventFilter(this);
  }
}

TdxScene::~TdxScene() {
  FTerminating = true;
  FClock.SetOnTick(nullptr);
  FClock.SetOnFrameEnd(nullptr);
  delete FRoot;
  FRoot = nullptr;
  // What still runs was taken out of the tree: it must not call back into this scene.
  for (TvxAnimation* a : FRunning) a->FScene = nullptr;
  FRunning.clear();
}

bool TdxScene::eventFilter(QObject* watched, QEvent* e) {
  // The application is asked to quit: waits and modal loops end.
  if (e->type() == QEvent::Quit && watched == QCoreApplication::instance()) FTerminating = true;
  // Uncovered, the window shows its backing store: where that is behind the screen it is
  // painted anew.
  if (e->type() == QEvent::Expose && !FServerAhead.isEmpty() &&
      watched == window()->windowHandle())
    update(FServerAhead);
  return QWidget::eventFilter(watched, e);
}

void TdxScene::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (QWindow* w = window()->windowHandle()) w->installEventFilter(this);
  if (!FRunning.empty()) FClock.SetWanted(true);
}

void TdxScene::AddObject(TvxObject* o) {
  if (o) o->SetParent(FRoot);
}

void TdxScene::SetTransparency(bool t) {
  FTransparency = t;
  QWidget* w = window();
  if (t) {
    w->setWindowFlag(Qt::FramelessWindowHint, true);
    w->setAttribute(Qt::WA_TranslucentBackground, true);
    w->setAttribute(Qt::WA_NoSystemBackground, true);
  }
  setAttribute(Qt::WA_TranslucentBackground, t);
  ScheduleUpdate();
}

void TdxScene::SetFillColor(TAlphaColor c) {
  FFillColor = c;
  ScheduleUpdate();
}

void TdxScene::SetFocused(TvxVisualObject* o) {
  TvxVisualObject* old = FFocused.get();
  if (old == o) return;
  FFocused = o;
  if (old) {
    old->SetFocused(false);
    old->ExitFocus();
  }
  if (o && FFocused.get() == o) {
    o->SetFocused(true);
    o->EnterFocus();
  }
  if (testAttribute(Qt::WA_WState_Created)) {
    QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
  }
}

void TdxScene::PushModal(TvxVisualObject* o) {
  if (!o) return;
  FModal.emplace_back(o);
  // Whatever was pressed or hovered outside the modal object lets go.
  if (TvxVisualObject* h = Hovered(); h && !InModal(h)) SetHovered(nullptr);
  if (TvxVisualObject* c = Captured(); c && !InModal(c)) {
    c->SetPressed(false);
    FCaptured = nullptr;
  }
}

void TdxScene::PopModal(TvxVisualObject* o) {
  for (auto it = FModal.rbegin(); it != FModal.rend(); ++it) {
    if (it->get() == o) {
      FModal.erase(std::next(it).base());
      return;
    }
  }
}

TvxVisualObject* TdxScene::ModalRoot() const {
  for (auto it = FModal.rbegin(); it != FModal.rend(); ++it)
    if (TvxVisualObject* o = it->get()) return o;
  return nullptr;
}

bool TdxScene::InModal(TvxVisualObject* o) const {
  TvxVisualObject* m = ModalRoot();
  if (!m) return true;
  for (TvxObject* p = o; p; p = p->Parent())
    if (p == m) return true;
  return false;
}

void TdxScene::ObjectChanged(TvxObject* o) {
  if (!FRunning.empty()) FClock.SetWanted(true);
  if (!o || FAllDirty) {
    ScheduleUpdate();
    return;
  }
  TdxGUIObjectLayer* layer = nullptr;
  TvxVisualObject* visual = nullptr;
  for (TvxObject* p = o; p; p = p->Parent()) {
    if (!p->Visible()) return;  // nothing of it shows
    if (auto* l = AsLayer(p)) {
      layer = l;
      break;
    }
    if (!visual) visual = AsVisual(p);
  }
  if (layer && layer != o && layer->FCacheValid) {
    // A leaf, or an object that clips, paints within its own rectangle and the room of its
    // effects; the effects of what holds it spread that further. Anything else may paint
    // anywhere.
    bool small = visual != nullptr && (visual->ClipChildren() || !visual->HasVisualChildren());
    if (small) {
      float m = visual->PaintMargin();
      for (TvxObject* p = visual->Parent(); p && p != layer; p = p->Parent()) m += vgEffectsReach(p);
      const QRectF dirty = visual->MapRectTo(nullptr).adjusted(-m, -m, m, m);
      layer->AddDirty(dirty);
      layer->ChangeNear(visual, dirty);
      // Only the part of the window that shows it is drawn again.
      QTransform t;
      if (layer->SurfaceToScene(t)) {
        ScheduleUpdate(t.mapRect(dirty).toAlignedRect().adjusted(-2, -2, 2, 2));
        return;
      }
    } else {
      InvalidateAllSurfaces();
    }
  }
  ScheduleUpdate();
}

void TdxScene::SurfaceChanged(TvxObject*) {
  InvalidateAllSurfaces();
  ScheduleUpdate();
}

void TdxScene::InvalidateAllSurfaces() {
  FAllDirty = true;
  std::vector<TvxObject*> stack{FRoot};
  while (!stack.empty()) {
    TvxObject* o = stack.back();
    stack.pop_back();
    if (auto* l = AsLayer(o)) {
      l->InvalidateSurface();
      continue;
    }
    if (o->IsVisual2D()) continue;
    for (TvxObject* c : o->ChildList()) stack.push_back(c);
  }
}

// Changes made within a frame of the clock are painted at its end, at once: a request posted
// to the event loop would cost it a wake of its own.
void TdxScene::ScheduleUpdate() {
  if (FClock.InFrame()) {
    FFrameWhole = true;
    return;
  }
  if (FUpdatePending && FUpdateWhole) return;
  FUpdatePending = true;
  FUpdateWhole = true;
  update();
}

void TdxScene::ScheduleUpdate(const QRect& part) {
  if (FClock.InFrame()) {
    if (!FFrameWhole) FFrameDirty += part;
    return;
  }
  if (FUpdatePending && FUpdateWhole) return;
  FUpdatePending = true;
  update(part);
}

void TdxScene::ScheduleTurnUpdate(TvxVisualObject* o, const QRect& square) {
  if (!FClock.InFrame() || (FFrameTurning.get() && FFrameTurning.get() != o))
    return ScheduleUpdate(square);
  if (FFrameWhole) return;
  FFrameTurning = o;
  FFrameTurn |= square;
}

void TdxScene::PaintFrame() {
  const bool whole = FFrameWhole;
  QRegion part = FFrameDirty;
  TvxVisualObject* turning = FFrameTurning.get();
  const QRect turn = FFrameTurn;
  FFrameWhole = false;
  FFrameDirty = QRegion();
  FFrameTurning = nullptr;
  FFrameTurn = QRect();
  bool sent = false;
  if (!whole && turning && !turn.isEmpty()) {
    if (!part.intersects(turn) && ShowTurnFromServer(turning, turn))
      sent = true;
    else
      part += turn;
  }
  if (whole) {
    repaint();
  } else if (!part.isEmpty()) {
    if (PutToServer(part))
      sent = true;
    else
      repaint(part);
  }
  if (sent) {
    FServer->Flush();
    ++FServerShown;
  }
}

void TdxScene::NeedRealign(TvxVisualObject* o) {
  FPendingRealign.emplace_back(o);
  if (!FLayoutTimer.isActive()) FLayoutTimer.start();
}

TvxObject* TdxScene::NearestHidden(TvxObject* o) {
  for (; o; o = o->Parent())
    if (!o->Visible()) return o;
  return nullptr;
}

void TdxScene::StyleWaitsForShow(TvxVisualObject* v, TvxObject* hidden) {
  for (TvxObject* p = v; p; p = p->Parent()) {
    p->FStylesWaiting = true;
    if (p == hidden) break;
  }
}

void TdxScene::SubtreeAttached(TvxObject* o) {
  // Controls get their styles now, parents before their children (a parent may choose its
  // children's looks); those in a hidden part when it is first shown (a row's hidden buttons
  // cost nothing until then); parts of a style tree wait for their paint.
  const bool styles = !o->StyleOwner();
  std::vector<TvxWeak<TvxVisualObject>> unstyled;
  // Each object with the nearest hidden object at or above its parent.
  std::vector<std::pair<TvxObject*, TvxObject*>> stack{{o, NearestHidden(o->Parent())}};
  while (!stack.empty()) {
    auto [c, hidden] = stack.back();
    stack.pop_back();
    if (!c->Visible()) hidden = c;
    if (auto* v = AsVisual(c)) {
      if (v->FNeedsRealign) FPendingRealign.emplace_back(v);
      if (styles && !v->FStyleRoot) {
        if (!hidden)
          unstyled.emplace_back(v);
        else if (v->StyleWanted())
          StyleWaitsForShow(v, hidden);
      }
    } else if (c->IsAnimation()) {
      auto* a = static_cast<TvxAnimation*>(c);
      if (a->Enabled() && a->Trigger().isEmpty() && !a->Running() && !hidden) a->Start();
    }
    for (TvxObject* k : c->ChildList()) stack.emplace_back(k, hidden);
  }
  for (auto& w : unstyled)
    if (TvxVisualObject* v = w.get(); v && v->Scene() == this) v->EnsureStyle();
}

void TdxScene::SubtreeShown(TvxObject* o) {
  // Still hidden by an ancestor: the waiting goes on for that one's show.
  if (TvxObject* h = NearestHidden(o->Parent())) {
    for (TvxObject* p = o->Parent(); p; p = p->Parent()) {
      p->FStylesWaiting = true;
      if (p == h) break;
    }
    return;
  }
  std::vector<TvxWeak<TvxVisualObject>> unstyled;
  std::vector<TvxObject*> stack{o};
  while (!stack.empty()) {
    TvxObject* c = stack.back();
    stack.pop_back();
    if (c != o && !c->Visible()) continue;  // waits for its own show, marked as it is
    c->FStylesWaiting = false;
    if (auto* v = AsVisual(c); v && v->StyleWanted()) unstyled.emplace_back(v);
    for (TvxObject* k : c->ChildList())
      if (k->FStylesWaiting) stack.push_back(k);
  }
  for (auto& w : unstyled)
    if (TvxVisualObject* v = w.get(); v && v->Scene() == this && v->IsVisibleEffective())
      v->EnsureStyle();
}

void TdxScene::UpdateScene() {
  for (int round = 0; round < 64 && !FPendingRealign.empty(); ++round) {
    std::vector<TvxWeak<TvxVisualObject>> list;
    list.swap(FPendingRealign);
    std::vector<std::pair<int, TvxVisualObject*>> order;
    for (auto& w : list)
      if (TvxVisualObject* v = w.get(); v && v->FNeedsRealign) order.emplace_back(Depth(v), v);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TvxWeak<TvxVisualObject>> weak;
    for (auto& e : order) weak.emplace_back(e.second);
    for (auto& w : weak)
      if (TvxVisualObject* v = w.get(); v && v->FNeedsRealign) v->Realign();
  }
}

void TdxScene::AnimationStarted(TvxAnimation* a) {
  if (std::find(FRunning.begin(), FRunning.end(), a) == FRunning.end()) FRunning.push_back(a);
  if (!a->Loop()) FClock.SetFrameInterval(TvxSceneClock::kFrameMs);
  FClock.SetWanted(true);
}

void TdxScene::AnimationEnded(TvxAnimation* a) {
  FRunning.erase(std::remove(FRunning.begin(), FRunning.end(), a), FRunning.end());
  if (FRunning.empty()) FClock.SetWanted(false);
}

void TdxScene::Tick() {
  const double now = FClock.Now();
  std::vector<TvxWeak<TvxAnimation>> list(FRunning.begin(), FRunning.end());
  bool needed = false, finite = false;
  const bool windowShown = isVisible();
  for (auto& w : list) {
    TvxAnimation* a = w.get();
    if (!a || !a->Running()) continue;
    // Loops of hidden objects, or while the window is hidden, go on in time but cost no
    // ticks; showing something wakes the clock again. Finite ones always tick on, so that
    // they end and report it (a wait may depend on it).
    if (!a->Loop()) finite = true;
    if (!a->Loop() || (windowShown && a->Parent() && a->Parent()->IsVisibleEffective()))
      needed = true;
    a->Tick(now);
  }
  // Moves and fades run at the display's pace; loops alone (a turning disc, a running band)
  // at half of it, which looks the same for such slow motion and costs half.
  FClock.SetFrameInterval(finite ? TvxSceneClock::kFrameMs : TvxSceneClock::kLoopFrameMs);
  FClock.SetWanted(needed && !FRunning.empty());
}

void TdxScene::ObjectRemoved(TvxObject* o) {
  auto within = [o](TvxVisualObject* v) {
    for (TvxObject* p = v; p; p = p->Parent())
      if (p == o) return true;
    return false;
  };
  if (TvxVisualObject* h = Hovered(); h && within(h)) {
    for (TvxVisualObject* v : HoverChain(h)) v->SetMouseOver(false);
    FHovered = nullptr;
  }
  if (TvxVisualObject* c = Captured(); c && within(c)) {
    c->SetPressed(false);
    FCaptured = nullptr;
  }
  if (TvxVisualObject* f = Focused(); f && within(f)) {
    f->SetFocused(false);
    FFocused = nullptr;
  }
}
