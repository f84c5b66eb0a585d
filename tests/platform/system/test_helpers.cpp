#include "scratch_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

bool PumpUntil(const std::function<bool()>& cond, int ms) {
  QDeadlineTimer deadline(ms);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
