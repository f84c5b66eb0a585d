// RunDL: one download through the download engine, polled with the messages served.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/xldownload/XLDownload.h"
#include "updater/untUpdateMain.h"

namespace {

// The returned pointer is valid only while s exists and stays unchanged, so use it within the
// calling expression.
const char16_t* Utf16(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// Waits ms while the message queue is served.
void Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int Tfrm_LiveUpdate::RunDL(const QString& downUrlFile, const QString& saveFile) {
  using namespace platform;
  int result = -1;
  if (!XLInitDownloadEngine()) return -1;
  XLSetSizeLimit(DownloadMaxBytes, FreeSpaceMarginBytes);
  int32_t task = 0;
  // If no task starts, the engine is shut down here, because the cleanup after the loop is never
  // reached.
  if (XLURLDownloadToFile(Utf16(saveFile), Utf16(downUrlFile), u"", &task) != 0) {
    XLUninitDownloadEngine();
    return -1;
  }
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    QCoreApplication::processEvents();
    int32_t status = -1;
    uint64_t total = 0, received = 0;
    // A failed query leaves status at -1 and result at its last value, so polling continues until
    // the time limit.
    if (XLQueryTaskInfo(task, &status, &total, &received) == 0) result = status;
    if (status == XLTaskFinished || status == XLTaskFailed) break;
    // A timeout discards any status already seen and returns -1.
    if (clock.elapsed() >= DownloadLimitMs) {
      result = -1;
      break;
    }
    Pause(PollPauseMs);
  }
  // This is reached after a finish, a failure or a timeout.
  XLStopTask(task);
  XLUninitDownloadEngine();
  return result;
}
