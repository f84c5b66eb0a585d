// The scene's clock: the time animations, triggers and waits run on. In the program it follows
// real time and ticks at the display's pace only while something animates; tests switch it to
// manual and move it by hand with Advance, so nothing in a test sleeps.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class TvxSceneClock : public QObject {
  Q_OBJECT
 public:
  explicit TvxSceneClock(QObject* parent = nullptr);

  // Seconds since the clock began.
  double Now() const;
  bool IsManual() const { return FManual; }
  // Manual: time stands still until Advance; real: time follows the monotonic clock.
  void SetManual(bool manual);
  // Manual clock only: moves the time on and runs one tick.
  void Advance(double seconds);
  // Manual clock only: a frame as the real clock makes it: the time moves on, the frame work
  // and the tick run, and the frame's end follows.
  void Frame(double seconds);

  // The scene says whether anything animates; the real clock ticks only then.
  void SetWanted(bool wanted);
  bool Ticking() const { return FTimer.isActive(); }
  void SetOnTick(std::function<void()> f) { FOnTick = std::move(f); }
  // Work that shares the real clock's wakes: told when the clock starts or stops ticking,
  // and run at each of its ticks before the scene's (a manual clock's Advance runs it not).
  void SetOnRunning(std::function<void(bool)> f) { FOnRunning = std::move(f); }
  void SetOnFrame(std::function<void()> f) { FOnFrame = std::move(f); }
  // Within a tick of the real clock (its frame work and the scene's tick); told when it ends.
  bool InFrame() const { return FInFrame; }
  void SetOnFrameEnd(std::function<void()> f) { FOnFrameEnd = std::move(f); }
  // Milliseconds between ticks of the real clock.
  static constexpr int kFrameMs = 16;
  // Between ticks while only looping animations run.
  static constexpr int kLoopFrameMs = 33;
  int FrameInterval() const { return FTimer.interval(); }
  void SetFrameInterval(int ms) {
    if (FTimer.interval() != ms) FTimer.setInterval(ms);
  }

 private:
  void Tick();
  void RunFrame();
  void Start();
  void Stop();

  bool FManual = false;
  double FManualNow = 0;
  double FOffset = 0;  // keeps Now() continuous across a switch of mode
  QElapsedTimer FElapsed;
  QTimer FTimer;
  bool FInFrame = false;
  std::function<void()> FOnTick, FOnFrame, FOnFrameEnd;
  std::function<void(bool)> FOnRunning;
};
