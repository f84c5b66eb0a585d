/*
 * Tests ThreadHelper in several parts. TThread workers start in their constructor and are
 * destroyed after Execute. Synchronize and Queue hand calls to the main thread. RunGuarded and the
 * application exception handler receive what those calls throw. RunOnWorker runs work on a worker
 * and then its done part on the main thread. Handed-over calls run only while the main thread
 * pumps events, so tests wait with PumpUntil, and plain WaitFor is used only where nothing is
 * handed over. EndWithWorkersRunning is a second entry point that a test starts as a child process
 * to check that the process exits while workers keep calling in.
 */
#include "platform/system/ThreadHelper.h"

#include "scratch_home.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/syscall.h>

#include <mutex>
#include <stdexcept>
#include <vector>

using namespace platform;

namespace {

// Collects what reaches the application handler.
class ThreadHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler rethrows to read the message. mutex_ guards caught_ against Caught() reading it
    // at the same time.
    SetApplicationExceptionHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        std::lock_guard<std::mutex> lock(mutex_);
        caught_.push_back(x.what());
      }
    });
  }
  // Clears the handler so later code does not call into this fixture after it is destroyed.
  void TearDown() override { SetApplicationExceptionHandler(nullptr); }
  std::vector<std::string> Caught() {
    std::lock_guard<std::mutex> lock(mutex_);
    return caught_;
  }
  std::mutex mutex_;
  std::vector<std::string> caught_;
};

// A worker that runs a function given at construction.
class Worker : public TThread {
 public:
  // Start() in the constructor means the body may already be running, or done, when new returns.
  Worker(std::function<void(Worker&)> body, std::atomic<bool>* deleted)
      : body_(std::move(body)), deleted_(deleted) {
    Start();
  }
  // Tells the test the worker object is gone; the flag must outlive the worker.
  ~Worker() override { *deleted_ = true; }

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(Worker&)> body_;
  std::atomic<bool>* deleted_;
};

}  // namespace

// Run as "system_tests --end-with-workers": workers keep calling into the user-interface
// thread while the application ends and the process exits.
int EndWithWorkersRunning(int argc, char** argv) {
  // Static, so the flag outlives the scope of app: these workers are never waited for and may be
  // destroyed at any time up to process exit.
  static std::atomic<bool> never{false};
  {
    QCoreApplication app(argc, argv);
    for (int i = 0; i < 4; ++i)
      new Worker(
          [](Worker&) {
            // A call runs on the user-interface thread or not at all.
            auto check = [] {
              // On Linux the main thread's tid equals the pid, so any other tid means a call ran
              // off the main thread. Exit code 3 then reaches the parent test.
              if (syscall(SYS_gettid) != getpid()) _exit(3);
            };
            // The loop never ends by itself, so workers are still calling when exec returns and
            // the application is destroyed.
            for (;;) {
              Synchronize(check);
              Queue(check);
            }
          },
          &never);
    QTimer::singleShot(100, &app, &QCoreApplication::quit);
    app.exec();
  }
  // Leaves 200 ms for workers to call in after the application is gone, before main returns and
  // the process exits.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return 0;
}

TEST(ThreadHelperEnd, TheProcessEndsCleanlyWhileWorkersCallIn) {
  // readlink does not add a NUL, so only n bytes are used and one byte is kept spare.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  // Each of three runs is bounded at 10 s. A code of -1 means a hang or a death by signal, and 3
  // means a call ran off the main thread.
  for (int run = 0; run < 3; ++run) {
    int code = -1;
    RunCapture({std::string(self, size_t(n)), "--end-with-workers"}, &code, 10000);
    EXPECT_EQ(code, 0) << "run " << run;
  }
}

TEST_F(ThreadHelperTest, SynchronizeWaitsAndKeepsOrderWithQueue) {
  std::vector<int> order;  // touched on the main thread only
  std::atomic<bool> onMain{true}, sawBoth{false}, done{false}, deleted{false};
  new Worker(
      [&](Worker&) {
        Queue([&] { order.push_back(1); onMain = onMain && IsMainThread(); });
        // Synchronize blocks the worker until its call has run, and the earlier queued call runs
        // before it, so order is 1 then 2 when it returns.
        Synchronize([&] { order.push_back(2); onMain = onMain && IsMainThread(); });
        sawBoth = order.size() == 2;  // Synchronize returned after both ran
        Queue([&] { order.push_back(3); });
        Synchronize([&] { order.push_back(4); });
        done = true;
      },
      &deleted);
  // Both the end of the body and the destruction of the worker must be seen before the captured
  // locals are read.
  ASSERT_TRUE(PumpUntil([&] { return done && deleted; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(sawBoth);
  EXPECT_TRUE(IsMainThread()) << "the test itself runs on the main thread";
}

TEST_F(ThreadHelperTest, ExceptionsGoToTheApplicationHandlerAndNoFurther) {
  std::atomic<bool> after{false}, deleted{false};
  bool laterRan = false;
  new Worker(
      [&](Worker&) {
        Synchronize([] { throw std::runtime_error("from synchronize"); });
        Queue([] { throw std::runtime_error("from queue"); });
        after = true;  // the worker goes on
      },
      &deleted);
  // RunGuarded on the main thread sends the timer's exception to the same handler. The three
  // arrive in no fixed order, hence the sort below.
  QTimer::singleShot(0, [] { RunGuarded([] { throw std::runtime_error("from a timer"); }); });
  ASSERT_TRUE(PumpUntil([&] { return after && deleted && Caught().size() == 3; }));
  Queue([&] { laterRan = true; });  // the event loop still delivers
  ASSERT_TRUE(PumpUntil([&] { return laterRan; }));
  auto caught = Caught();
  std::sort(caught.begin(), caught.end());
  EXPECT_EQ(caught, (std::vector<std::string>{"from a timer", "from queue", "from synchronize"}));

  SetApplicationExceptionHandler(nullptr);  // no handler: dropped
  EXPECT_NO_THROW(RunGuarded([] { throw std::runtime_error("dropped"); }));
  // The handler itself throws an int, and RunGuarded still returns normally.
  SetApplicationExceptionHandler([](std::exception_ptr) { throw 1; });  // a failing handler
  EXPECT_NO_THROW(RunGuarded([] { throw std::runtime_error("x"); }));
}

TEST_F(ThreadHelperTest, WorkerRunsAtConstructionAndDeletesItself) {
  std::atomic<bool> ran{false}, worker{false}, deleted{false};
  new Worker(
      [&](Worker& w) {
        worker = !IsMainThread() && !w.Terminated();
        ran = true;
      },
      &deleted);
  // No event pumping is needed: starting, running and deleting the worker ask nothing of the main
  // loop.
  ASSERT_TRUE(WaitFor([&] { return deleted.load(); }));  // no event loop needed
  EXPECT_TRUE(ran);
  EXPECT_TRUE(worker);

  std::atomic<bool> stopped{false};
  deleted = false;
  auto* w = new Worker(
      [&](Worker& self) {
        while (!self.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped = true;
      },
      &deleted);
  // Terminate makes Terminated() true; the body leaves its loop, sets stopped, and the worker is
  // then destroyed.
  w->Terminate();
  ASSERT_TRUE(WaitFor([&] { return deleted.load(); }));
  EXPECT_TRUE(stopped);
}

TEST_F(ThreadHelperTest, SynchronizeOnTheMainThreadRunsAtOnce) {
  bool ran = false;
  // On the main thread the call runs directly, without the event loop. The exception from the
  // second call goes to the handler, not to the caller.
  Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
  Synchronize([] { throw std::runtime_error("main"); });
  EXPECT_EQ(Caught(), std::vector<std::string>{"main"});
}

TEST_F(ThreadHelperTest, RunOnWorkerHandsItsEndToTheMainThread) {
  std::atomic<bool> workOnWorker{false};
  bool doneOnMain = false, done = false;
  RunOnWorker([&] { workOnWorker = !IsMainThread(); },
              [&] {
                doneOnMain = IsMainThread();
                done = true;
              });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_TRUE(workOnWorker);
  EXPECT_TRUE(doneOnMain);
  // A failing work still ends in done; a failing done reaches the application handler.
  done = false;
  // The work throws, yet done still runs. Only done's exception is reported, so Caught holds
  // exactly "done".
  RunOnWorker([] { throw std::runtime_error("work"); }, [&] {
    done = true;
    throw std::runtime_error("done");
  });
  ASSERT_TRUE(PumpUntil([&] { return done && !Caught().empty(); }));
  EXPECT_EQ(Caught(), std::vector<std::string>{"done"});
}
