#include "platform/system/ThreadHelper.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex g_handlerMutex;
ExceptionHandler g_handler;

void Deliver(std::exception_ptr e) noexcept {
  ExceptionHandler h;
  {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    h = g_handler;
  }
  if (!h) return;
  try {
    h(e);
  } catch (...) {
    // A failing handler must not take the event loop down.
  }
}

}  // namespace

void SetApplicationExceptionHandler(ExceptionHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  g_handler = std::move(handler);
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
  auto* app = QCoreApplication::instance();
  if (!app || IsMainThread()) {
    RunGuarded(fn);
    return;
  }
  QMetaObject::invokeMethod(app, [fn = std::move(fn)] { RunGuarded(fn); },
                            Qt::BlockingQueuedConnection);
}

void Queue(std::function<void()> fn) {
  auto* app = QCoreApplication::instance();
  if (!app) {
    RunGuarded(fn);
    return;
  }
  QMetaObject::invokeMethod(app, [fn = std::move(fn)] { RunGuarded(fn); },
                            Qt::QueuedConnection);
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

}  // namespace platform
