// Worker threads that reach the user-interface (Qt main) thread only through Synchronize
// (waits) and Queue (does not), in one order; and the application-level exception route.
// Workers start at construction (the derived constructor calls Start last), are never
// joined, and delete themselves when Execute returns.
#pragma once
#include <atomic>
#include <exception>
#include <functional>

namespace platform {

// The handler that receives exceptions thrown by user-interface entry points (timers,
// scene events, hand-overs). Without one, such exceptions are dropped.
using ExceptionHandler = std::function<void(std::exception_ptr)>;
void SetApplicationExceptionHandler(ExceptionHandler handler);
// Runs fn; whatever it throws goes to the application handler and never further.
void RunGuarded(const std::function<void()>& fn) noexcept;

bool IsMainThread();
// From a worker: run fn on the main thread and wait. On the main thread: run at once.
// Exceptions of fn go to the application handler. Once the application has ended, fn
// never runs on a worker: the worker waits until the process ends.
void Synchronize(std::function<void()> fn);
// Post fn to the main thread and go on. Keeps order with Synchronize. Dropped once the
// application has ended.
void Queue(std::function<void()> fn);

// Runs work on a thread of its own, then done (when given) on the main thread through Queue.
// Nobody waits for either; what work throws ends only work.
void RunOnWorker(std::function<void()> work, std::function<void()> done = {});

class TThread {
 public:
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  virtual ~TThread();

  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

 protected:
  TThread() = default;
  // Starts the detached thread that runs Execute and then deletes this object.
  void Start();
  virtual void Execute() = 0;

 private:
  std::atomic<bool> terminated_{false};
};

}  // namespace platform
