#include "platform/system/ThreadHelper.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct Shared {
  std::mutex handlerMutex;
  ExceptionHandler handler;
  // The application calls are posted to, from its construction until its destructor
  // begins; gone: it existed and has ended (the process is ending).
  std::mutex appMutex;
  QCoreApplication* app = nullptr;
  std::thread::id appThread;
  bool gone = false;
};

// Never destroyed: workers may still call in while the process ends.
Shared& State() {
  static Shared* shared = new Shared;
  return *shared;
}

void Deliver(std::exception_ptr e) noexcept {
  ExceptionHandler h;
  {
    std::lock_guard<std::mutex> lock(State().handlerMutex);
    h = State().handler;
  }
  if (!h) return;
  try {
    h(e);
  } catch (...) {
    // A failing handler must not take the event loop down.
  }
}

// Runs first thing in the application's destructor, before anything of it is torn down.
void ApplicationEnding() {
  std::lock_guard<std::mutex> lock(State().appMutex);
  State().app = nullptr;
  State().gone = true;
}

void ApplicationStarted() {
  std::lock_guard<std::mutex> lock(State().appMutex);
  State().app = QCoreApplication::instance();
  State().appThread = std::this_thread::get_id();
  State().gone = false;
  qAddPostRoutine(ApplicationEnding);
}
Q_COREAPP_STARTUP_FUNCTION(ApplicationStarted)

// A worker whose call can no longer reach the user-interface thread waits here until the
// process ends, as if it were still waiting for that thread.
[[noreturn]] void CutOff() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Hands call to the user-interface thread. Posting happens under the lock, so nothing is
// posted to an application that is being destroyed. Without any application, and on the
// application's own thread after it has ended, call runs at once. False when call was
// dropped because the application has ended.
template <typename Call>
bool Post(Call&& call) {
  std::unique_lock<std::mutex> lock(State().appMutex);
  QCoreApplication* app = State().app;
  const bool gone = State().gone;
  if (!app && !gone) app = QCoreApplication::instance();  // made before we could watch it
  if (app) {
    QMetaObject::invokeMethod(app, std::forward<Call>(call), Qt::QueuedConnection);
    return true;
  }
  const bool onItsThread = std::this_thread::get_id() == State().appThread;
  lock.unlock();
  if (gone && !onItsThread) return false;
  call();
  return true;
}

// Lets a Synchronize caller know when its call has run, or was discarded unrun with the
// application's pending events.
struct Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false, ran = false;
};

struct Finisher {
  std::shared_ptr<Waiter> waiter;
  bool ran = false;
  ~Finisher() {
    std::lock_guard<std::mutex> lock(waiter->mutex);
    waiter->finished = true;
    waiter->ran = ran;
    waiter->cv.notify_all();
  }
};

}  // namespace

void SetApplicationExceptionHandler(ExceptionHandler handler) {
  std::lock_guard<std::mutex> lock(State().handlerMutex);
  State().handler = std::move(handler);
}

void RunGuarded(const std::function<void()>& fn) noexcept {
  try {
    fn();
  } catch (...) {
    Deliver(std::current_exception());
  }
}

bool IsMainThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void Synchronize(std::function<void()> fn) {
  if (IsMainThread()) {
    RunGuarded(fn);
    return;
  }
  auto waiter = std::make_shared<Waiter>();
  auto finisher = std::make_shared<Finisher>();
  finisher->waiter = waiter;
  const bool posted = Post([fn = std::move(fn), finisher] {
    RunGuarded(fn);
    finisher->ran = true;
  });
  finisher.reset();  // from here on only the posted call holds it
  if (!posted) CutOff();
  std::unique_lock<std::mutex> lock(waiter->mutex);
  waiter->cv.wait(lock, [&] { return waiter->finished; });
  if (!waiter->ran) CutOff();
}

void Queue(std::function<void()> fn) {
  Post([fn = std::move(fn)] { RunGuarded(fn); });
}

TThread::~TThread() = default;

void TThread::Start() {
  std::thread([this] {
    try {
      Execute();
    } catch (...) {
      // A worker's own failure ends only that worker.
    }
    delete this;
  }).detach();
}

namespace {

class TWorker : public TThread {
 public:
  TWorker(std::function<void()> work, std::function<void()> done)
      : work_(std::move(work)), done_(std::move(done)) {
    Start();
  }

 protected:
  void Execute() override {
    try {
      if (work_) work_();
    } catch (...) {
    }
    if (done_) Queue(std::move(done_));
  }

 private:
  std::function<void()> work_;
  std::function<void()> done_;
};

}  // namespace

void RunOnWorker(std::function<void()> work, std::function<void()> done) {
  new TWorker(std::move(work), std::move(done));
}

}  // namespace platform
