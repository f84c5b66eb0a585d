/*
 * Supplies scene time from a monotonic elapsed timer plus an offset, or from a value moved by
 * hand, and drives frames from a precise QTimer. RunFrame runs the frame work and the tick with
 * InFrame set, then the frame-end callback after it is cleared.
 */
#include "platform/scene/SceneClock.h"

TvxSceneClock::TvxSceneClock(QObject* parent) : QObject(parent) {
  FElapsed.start();
  FTimer.setInterval(kFrameMs);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunFrame(); });
}

void TvxSceneClock::RunFrame() {
  {
    FInFrame = true;
    // The guard clears FInFrame even when a callback throws, so InFrame cannot stay set.
    struct Done {
      bool& f;
      ~Done() { f = false; }
    } done{FInFrame};
    if (FOnFrame) FOnFrame();
    Tick();
  }
  if (FOnFrameEnd) FOnFrameEnd();
}

void TvxSceneClock::Start() {
  FTimer.start();
  if (FOnRunning) FOnRunning(true);
}

void TvxSceneClock::Stop() {
  // A stop is reported only when the timer was running. Start is reached only through SetWanted
  // when the timer is idle.
  if (!FTimer.isActive()) return;
  FTimer.stop();
  if (FOnRunning) FOnRunning(false);
}

double TvxSceneClock::Now() const {
  if (FManual) return FManualNow;
  return FOffset + FElapsed.nsecsElapsed() / 1e9;
}

void TvxSceneClock::SetManual(bool manual) {
  if (manual == FManual) return;
  // Now is read before the mode flips, so it is taken in the old mode.
  double now = Now();
  FManual = manual;
  if (manual) {
    FManualNow = now;
    Stop();
  } else {
    // The offset keeps time continuous: manual time 5.0 s with 12.0 s elapsed gives an offset of
    // -7.0.
    FOffset = now - FElapsed.nsecsElapsed() / 1e9;
  }
}

void TvxSceneClock::Advance(double seconds) {
  if (!FManual) return;
  FManualNow += seconds;
  Tick();
}

void TvxSceneClock::Frame(double seconds) {
  if (!FManual) return;
  FManualNow += seconds;
  RunFrame();
}

void TvxSceneClock::SetWanted(bool wanted) {
  if (FManual || wanted == FTimer.isActive()) return;
  if (wanted)
    Start();
  else
    Stop();
}

void TvxSceneClock::Tick() {
  if (FOnTick) FOnTick();
}
