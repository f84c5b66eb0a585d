// Download engine: each task downloads one http(s) address to one file on a worker thread
// (libcurl), in the shape of the five operations the updater calls. Texts are zero-terminated
// UTF-16. A task's file appears at its path only when complete (status XLTaskFinished).
#pragma once
#include <cstdint>

namespace platform {

enum : int32_t {
  XLTaskConnecting = 0,   // under way, nothing received yet
  XLTaskReceiving = 1,    // under way, bytes arriving
  XLTaskFinished = 11,    // the whole file is at its path
  XLTaskFailed = 12,      // given up; nothing is left at the path
};

// Starts the engine; true when ready.
bool XLInitDownloadEngine();
// Creates a task that downloads url to fileName; refUrl, when not empty, is sent as the
// referring address. 0 and *taskId set when the task was created.
int32_t XLURLDownloadToFile(const char16_t* fileName, const char16_t* url,
                            const char16_t* refUrl, int32_t* taskId);
// 0 when *status, *totalSize (0 while unknown) and *receivedSize were written.
int32_t XLQueryTaskInfo(int32_t taskId, int32_t* status, uint64_t* totalSize,
                        uint64_t* receivedSize);
// Stops the task (a partial download is deleted) and forgets it; 0 when it was known.
int32_t XLStopTask(int32_t taskId);
// Stops every task and shuts the engine down.
void XLUninitDownloadEngine();

// Engine settings, for tasks created afterwards: connect time-out and the time without a
// byte after which a transfer counts as stalled and fails (seconds; defaults 30 and 60).
void XLSetTimeouts(int connectSeconds, int stallSeconds);
// Engine setting, for tasks created afterwards: a task fails as soon as its file would grow
// past maxBytes, or past the free space of its folder at the start less marginBytes,
// whichever is less (defaults 1 GiB and 64 MiB).
void XLSetSizeLimit(uint64_t maxBytes, uint64_t marginBytes);

}  // namespace platform
