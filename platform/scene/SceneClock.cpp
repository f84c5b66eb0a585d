#include "platform/scene/SceneClock.h"

TvxSceneClock::TvxSceneClock(QObject* parent) : QObject(parent) {
  FElapsed.start();
  FTimer.setInterval(kFrameMs);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

double TvxSceneClock::Now() const {
  if (FManual) return FManualNow;
  return FOffset + FElapsed.nsecsElapsed() / 1e9;
}

void TvxSceneClock::SetManual(bool manual) {
  if (manual == FManual) return;
  double now = Now();
  FManual = manual;
  if (manual) {
    FManualNow = now;
    FTimer.stop();
  } else {
    FOffset = now - FElapsed.nsecsElapsed() / 1e9;
  }
}

void TvxSceneClock::Advance(double seconds) {
  if (!FManual) return;
  FManualNow += seconds;
  Tick();
}

void TvxSceneClock::SetWanted(bool wanted) {
  if (FManual || wanted == FTimer.isActive()) return;
  if (wanted)
    FTimer.start();
  else
    FTimer.stop();
}

void TvxSceneClock::Tick() {
  if (FOnTick) FOnTick();
}
