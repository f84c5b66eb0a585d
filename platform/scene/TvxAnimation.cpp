/*
 * Runs property animations on the scene's clock. Start fixes the run's endpoints through
 * FirstFrame and registers with the scene; each Tick turns elapsed time into progress through the
 * easing, and ProcessAnimation writes the parent's property. Finish unregisters, fires OnFinish
 * and may free the animation. Trigger texts of "Name=value" pairs are tested against an object's
 * state to start or apply a run.
 */
#include "platform/scene/TvxAnimation.h"

#include "platform/scene/Easing.h"
#include "platform/scene/SceneFire.h"
#include "platform/scene/TdxScene.h"

#include <QStringList>
#include <cmath>

TvxAnimation::TvxAnimation() { FKind |= kKindAnimation; }

TvxAnimation::~TvxAnimation() {
  FKind = 0;
  // A running animation that is freed tells the scene it ended.
  if (FRunning && FScene) FScene->AnimationEnded(this);
}

void TvxAnimation::Start() {
  TvxObject* parent = Parent();
  TdxScene* scene = Scene();
  if (!parent || !scene || !parent->Visible()) return;
  // A restart ends the old run with the scene before registering again.
  if (FRunning && FScene) FScene->AnimationEnded(this);
  FScene = scene;
  // The direction is copied here, so StartTrigger can swap FInverse just around this call.
  FRunInverse = FInverse;
  if (!parent->IsVisibleEffective()) {
    // A part around it is hidden: a run lands on its end at once, so the object is whole
    // when the part shows again; a loop waits until it shows.
    FRunning = false;
    // With AutoReverse the end of a run is its start, hence progress 0 rather than 1.
    if (FLoop) return;
    FRunning = true;
    FirstFrame();
    ProcessAnimation(FAutoReverse ? 0.0 : 1.0);
    Finish(false);
    return;
  }
  FStartTime = scene->Clock().Now();
  FRunning = true;
  FirstFrame();
  scene->AnimationStarted(this);
  // No delay and no duration: the property jumps to its end and the run finishes within this call.
  if (FDelay <= 0 && FDuration <= 0) {
    ProcessAnimation(1.0);
    Finish(false);
    return;
  }
  // Without a delay the "from" value shows at once; with one, the property stays untouched until
  // the delay passes.
  if (FDelay <= 0) ProcessAnimation(0.0);
}

void TvxAnimation::Stop() {
  if (!FRunning) return;
  Finish(true);
}

void TvxAnimation::StopAtCurrent() {
  if (!FRunning) return;
  Finish(false);
}

void TvxAnimation::Finish(bool moveToEnd) {
  if (moveToEnd) ProcessAnimation(1.0);
  FRunning = false;
  if (FScene) FScene->AnimationEnded(this);
  // An OnFinish handler may free or restart the animation; it is freed here only if it still
  // exists and did not start again.
  TvxWeak<TvxAnimation> self(this);
  vgFire(OnFinish, this);
  if (self && FFreeOnFinish && !FRunning) delete this;
}

void TvxAnimation::Tick(double now) {
  if (!FRunning) return;
  double t = now - FStartTime - FDelay;
  if (t < 0) return;
  const double d = FDuration;
  bool done = false;
  double local = t;
  if (d <= 0) {
    done = true;
    local = 0;
  } else if (FLoop) {
    const double period = FAutoReverse ? 2 * d : d;
    local = std::fmod(t, period);
    if (FAutoReverse && local > d) {
      local = 2 * d - local;
    }
  } else if (FAutoReverse) {
    if (t >= 2 * d) {
      done = true;
      local = 0;
    } else if (t > d) {
      local = 2 * d - t;
    }
  } else if (t >= d) {
    done = true;
    local = d;
  }
  // A zero duration skips vgInterpolate and takes progress 1.
  const double p = d > 0 ? vgInterpolate(FInterpolation, FType, local, 0, 1, d) : 1;
  TvxWeak<TvxAnimation> self(this);
  ProcessAnimation(p);
  // The property write or an OnProcess handler may free the animation or stop it, hence these
  // checks.
  if (!self) return;
  vgFire(OnProcess, this);
  if (!self) return;
  if (done && FRunning) Finish(false);
}

bool TvxAnimation::TriggerHolds(const QString& trigger, const TvxObject* instance,
                                QStringList* names) {
  if (trigger.trimmed().isEmpty() || !instance) return false;
  bool all = true;
  // Every pair is tested, so names gets all tested names when no pair fails. Any value other than
  // "true" (any case) wants false: "IsFocused=yes" wants false.
  for (const QString& part : trigger.split(';', Qt::SkipEmptyParts)) {
    const int eq = part.indexOf('=');
    // A pair without "=", or a state the instance does not know, makes the whole trigger fail.
    if (eq < 0) return false;
    const QString name = part.left(eq).trimmed();
    const QString want = part.mid(eq + 1).trimmed();
    if (names) names->append(name);
    bool value = false;
    if (!instance->GetStateProperty(name, value)) return false;
    const bool wanted = want.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (value != wanted) all = false;
  }
  return all;
}

int TvxAnimation::FiredTrigger(const TvxObject* instance, const QString& stateName) const {
  // A trigger fires only if it holds and tests the state that changed, so unrelated state changes
  // start nothing.
  auto fires = [&](const QString& trigger) {
    QStringList names;
    if (!TriggerHolds(trigger, instance, &names)) return false;
    for (const QString& n : names)
      if (n.compare(stateName, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  // When both hold, Trigger wins.
  if (!FTrigger.isEmpty() && fires(FTrigger)) return 1;
  if (!FTriggerInverse.isEmpty() && fires(FTriggerInverse)) return 2;
  return 0;
}

void TvxAnimation::ApplyTrigger(const TvxObject* instance, const QString& stateName) {
  const int fired = FiredTrigger(instance, stateName);
  if (fired == 0 || FRunning) return;  // a run under way goes on
  FRunInverse = fired == 1 ? FInverse : !FInverse;
  FirstFrame();
  ProcessAnimation(1.0);
}

void TvxAnimation::StartTrigger(const TvxObject* instance, const QString& stateName) {
  auto run = [this](bool inverse) {
    // The parent is hidden: only the direction is recorded, for TriggeredWhileHidden.
    if (Parent() && Scene() && !Parent()->IsVisibleEffective()) {
      FRunInverse = inverse;
      TriggeredWhileHidden();
      return;
    }
    const bool inv = FInverse;
    FInverse = inverse;
    Start();
    FInverse = inv;
  };
  const int fired = FiredTrigger(instance, stateName);
  if (fired == 1)
    run(FInverse);
  else if (fired == 2)
    run(!FInverse);
}

bool TvxFloatAnimation::Animates(const QString& path) const {
  return !FPropertyName.isEmpty() && FPropertyName.compare(path, Qt::CaseInsensitive) == 0;
}

void TvxFloatAnimation::FirstFrame() {
  // Start 0, stop 10, inverse: from 10 to 0. StartFromCurrent replaces only the "from".
  FFrom = RunsInverse() ? FStopValue : FStartValue;
  FTo = RunsInverse() ? FStartValue : FStopValue;
  if (FStartFromCurrent && Parent() && !FPropertyName.isEmpty()) {
    float v = 0;
    if (Parent()->GetFloatProperty(FPropertyName, v)) FFrom = v;
  }
}

void TvxFloatAnimation::ProcessAnimation(double p) {
  if (FPropertyName.isEmpty() || !Parent()) return;
  // From 2 to 10 at p = 0.25 writes 4; progress past 1 overshoots.
  Parent()->SetFloatProperty(FPropertyName, float(FFrom + (FTo - FFrom) * p));
}

bool TvxColorAnimation::Animates(const QString& path) const {
  return !FPropertyName.isEmpty() && FPropertyName.compare(path, Qt::CaseInsensitive) == 0;
}

void TvxColorAnimation::FirstFrame() {
  FFrom = RunsInverse() ? FStopValue : FStartValue;
  FTo = RunsInverse() ? FStartValue : FStopValue;
  if (FStartFromCurrent && Parent() && !FPropertyName.isEmpty()) {
    TAlphaColor c = 0;
    if (Parent()->GetColorProperty(FPropertyName, c)) FFrom = c;
  }
}

void TvxColorAnimation::ProcessAnimation(double p) {
  if (FPropertyName.isEmpty() || !Parent()) return;
  Parent()->SetColorProperty(FPropertyName, vgInterpolateColor(FFrom, FTo, float(p)));
}
