/*
 * Runs the pop-up as a modal panel: ShowModal places and shows it, registers it with the scene as
 * modal and blocks in a local QEventLoop. The loop ends when Close stores a result and quits it,
 * or when a 50 ms timer finds the scene ending or the pop-up deleted. FOpen, FModalResult and
 * FLoop are the state ShowModal and Close share, and AcceptModalResult hands a result to Close
 * while the pop-up is open. Style slides read by StyleSlide run on Position.Y before and after the
 * loop.
 */
#include "platform/scene/controls/TvxMessagePopup.h"

#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxAnimation.h"

#include "platform/scene/controls/StyleKit.h"

#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QTimer>

TvxMessagePopup::TvxMessagePopup() {
  vgRegisterControlStyles();
  SetSize(300, 200);
  SetVisible(false);
}

// Starts centred across the target's bottom edge; e.g. a target spanning x 50..150 and a 300-wide
// pop-up give x = 100 - 150 = -50. With no target the parent's rect stands in for it; with no
// parent, the pop-up's own rect does.
QPointF TvxMessagePopup::PlacedPosition() const {
  auto* parent = dynamic_cast<const TvxVisualObject*>(Parent());
  QRectF area = parent ? parent->LocalRect() : QRectF(0, 0, Width(), Height());
  TvxVisualObject* target = FTarget.get();
  QRectF t = target ? target->MapRectTo(parent) : area;
  double x = t.center().x() - Width() / 2, y = t.bottom();
  switch (FPlacement) {
    case vgPlacementBottomCenter: break;
    case vgPlacementBottom: x = t.left(); break;
    case vgPlacementTop: y = t.top() - Height(); x = t.left(); break;
    case vgPlacementCenter: y = t.center().y() - Height() / 2; break;
  }
  return QPointF(x + FHOffset, y + FVOffset);
}

TvxMessagePopup::Slide TvxMessagePopup::StyleSlide(const char* part) const {
  Slide s;
  auto* a = FindStyleResource<TvxFloatAnimation>(QLatin1String(part));
  if (!a || !SamePath(a->PropertyName(), "Position.Y")) return s;
  s.valid = true;
  s.from = a->StartValue();
  s.to = a->StopValue();
  s.duration = a->Duration();
  s.type = a->AnimationType();
  s.interpolation = a->Interpolation();
  return s;
}

int TvxMessagePopup::ShowModal() {
  TdxScene* scene = Scene();
  // A call while already open returns mrCancel without touching the running one.
  if (!scene || scene->Terminating() || FOpen) return mrCancel;
  // Under a hidden parent nobody could see or close it: no loop without an end.
  if (Parent() && !Parent()->IsVisibleEffective()) return mrCancel;
  // Events in the loop may delete the pop-up or the scene; these guards are checked before any
  // member is touched afterwards.
  TvxWeak<TvxMessagePopup> self(this);
  QPointer<TdxScene> sceneGuard(scene);
  FOpen = true;
  // Cleared so a result from an earlier opening cannot end this one.
  FModalResult = mrNone;

  const QPointF place = PlacedPosition();
  SetPosition(float(place.x()), float(place.y()));
  SetVisible(true);
  if (EnsureStyle()) stylekit::LayoutNow(StyleRoot());
  scene->PushModal(this);
  StateChanged(QStringLiteral("IsOpen"));
  const Slide in = StyleSlide("openanimation");
  if (in.valid && in.duration > 0) {
    SetPositionY(in.from);
    AnimateFloat(QStringLiteral("Position.Y"), float(place.y()), in.duration, in.type, in.interpolation);
  }

  // A Close during the setup above has already stored a result; then no loop runs.
  if (FModalResult == mrNone) {
    QEventLoop loop;
    FLoop = &loop;
    // The program ending (or the window going) ends the loop without a result.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
      if (!sceneGuard || sceneGuard->Terminating() || !self) loop.quit();
    });
    QObject::connect(scene, &QObject::destroyed, &loop, &QEventLoop::quit);
    watch.start();
    loop.exec();
    if (self) FLoop = nullptr;
  }
  if (!self) return mrCancel;
  const bool ending = !sceneGuard || sceneGuard->Terminating();
  // An ending program, or a loop left without a result, yields mrCancel.
  int result = ending || FModalResult == mrNone ? mrCancel : FModalResult;

  if (!ending) {
    const Slide out = StyleSlide("closeanimation");
    if (out.valid && out.duration > 0)
      AnimateFloatWait(QStringLiteral("Position.Y"), out.to, out.duration, out.type, out.interpolation);
  }
  // The closing slide also runs events, so the pop-up may be gone by now.
  if (!self) return result;
  SetVisible(false);
  FOpen = false;
  StateChanged(QStringLiteral("IsOpen"));
  if (sceneGuard) sceneGuard->PopModal(this);
  return result;
}

void TvxMessagePopup::Close(int modalResult) {
  // mrNone is ignored so it cannot end the loop without a result; before the loop exists, only the
  // result is stored.
  if (!FOpen || modalResult == mrNone) return;
  FModalResult = modalResult;
  if (FLoop) FLoop->quit();
}

bool TvxMessagePopup::AcceptModalResult(int modalResult) {
  if (!FOpen) return false;
  Close(modalResult);
  return true;
}

bool TvxMessagePopup::GetStateProperty(const QString& name, bool& value) const {
  if (name.compare(QLatin1String("IsOpen"), Qt::CaseInsensitive) == 0) {
    value = FOpen;
    return true;
  }
  return TvxVisualObject::GetStateProperty(name, value);
}

void TvxMessagePopup::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  if (StyleRoot()) return;
  Canvas.fillRect(LocalRect(), QColor(0x60, 0x60, 0x60, 0xE0));
}
