/*
 * Downloads HTTP(S) files on detached threads with libcurl. Each download is written to
 * path+".part" and renamed to the target on success, or deleted otherwise. A process-wide Engine,
 * under its mutex, holds the settings and the id-to-Task map; each Task copies the settings when
 * it starts. XLInitDownloadEngine must succeed before tasks are accepted. The worker updates
 * atomic counters that XLQueryTaskInfo reads, and the shared_ptr keeps a Task alive for its worker
 * after it leaves the map.
 */
#include "platform/xldownload/XLDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {
namespace {

struct Task {
  std::string url, referer, path, partPath;
  long connectSeconds = 30, stallSeconds = 60;
  uint64_t maxBytes = 0, marginBytes = 0;
  uint64_t limit = 0;  // what the file may grow to, set when the download starts
  // Starts as Connecting, becomes Receiving on the first data, and ends as Finished or Failed.
  std::atomic<int32_t> status{XLTaskConnecting};
  std::atomic<uint64_t> total{0}, received{0};
  std::atomic<bool> stop{false};
  int fd = -1;
  std::mutex m;  // guards done and the final move of the file
  std::condition_variable cv;
  bool done = false;
};

// Lives until the process ends: workers still running at exit never see it destroyed.
struct Engine {
  std::mutex m;
  bool ready = false;
  int32_t nextId = 1;
  int connectSeconds = 30, stallSeconds = 60;
  // Defaults: at most 1 GiB per file, and 64 MiB left free on the disk.
  uint64_t maxBytes = uint64_t(1) << 30, marginBytes = uint64_t(64) << 20;
  // Entries stay after a task finishes, so its status remains queryable until XLStopTask or
  // XLUninitDownloadEngine removes it.
  std::map<int32_t, std::shared_ptr<Task>> tasks;
};
Engine& TheEngine() {
  static Engine* engine = new Engine;
  return *engine;
}

std::string Utf8(const char16_t* s) { return QString::fromUtf16(s).toStdString(); }

size_t OnData(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Task*>(user);
  size_t len = size * n;
  // Returning less than len makes curl abort with a write error. For example, with limit 100 and
  // 90 received, a 20-byte chunk is refused.
  if (t->stop || t->received + len > t->limit) return 0;
  size_t done = 0;
  while (done < len) {
    ssize_t w = write(t->fd, data + done, len - done);
    if (w <= 0) return 0;
    done += size_t(w);
  }
  t->received += len;
  t->status = XLTaskReceiving;
  return len;
}

int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Task*>(user);
  if (total > 0) t->total = uint64_t(total);
  // A nonzero return aborts the transfer.
  return t->stop ? 1 : 0;
}

// True when the whole body of a successful answer was written.
bool Download(Task* t) {
  t->fd = open(t->partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (t->fd < 0) return false;
  struct statvfs fs {};
  // If fstatvfs fails, free is 0 and so is the limit.
  const uint64_t free = fstatvfs(t->fd, &fs) == 0 ? uint64_t(fs.f_bavail) * fs.f_frsize : 0;
  // For example, free 100 MiB with a 64 MiB margin gives a limit of 36 MiB. Free space below the
  // margin gives 0, so every byte is refused.
  t->limit = std::min(t->maxBytes, free > t->marginBytes ? free - t->marginBytes : 0);
  CURL* c = curl_easy_init();
  bool ok = false;
  if (c) {
    curl_easy_setopt(c, CURLOPT_URL, t->url.c_str());
    if (!t->referer.empty()) curl_easy_setopt(c, CURLOPT_REFERER, t->referer.c_str());
    // Redirects are limited to http and https too.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // An announced length past the limit is refused before the body comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t->limit));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, t->connectSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, t->stallSeconds);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, t);
    CURLcode rc = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A known length must equal the bytes written, so a short body fails. FAILONERROR has already
    // failed HTTP codes of 400 and up.
    ok = rc == CURLE_OK && code >= 200 && code < 300 &&
         (length < 0 || uint64_t(length) == t->received);
    if (ok && length >= 0) t->total = uint64_t(length);
    curl_easy_cleanup(c);
  }
  // A failing close also fails the download.
  if (close(t->fd) != 0) ok = false;
  t->fd = -1;
  return ok;
}

void Run(std::shared_ptr<Task> t) {
  bool ok = Download(t.get());
  // StopAndWait sets stop under this same lock. A stop that arrives before this point prevents the
  // rename, and a later one finds done set.
  std::lock_guard<std::mutex> lock(t->m);
  if (ok && !t->stop && std::rename(t->partPath.c_str(), t->path.c_str()) == 0) {
    if (t->total == 0) t->total = t->received.load();
    t->status = XLTaskFinished;
  } else {
    unlink(t->partPath.c_str());
    t->status = XLTaskFailed;
  }
  t->done = true;
  t->cv.notify_all();
}

// Asks the worker to stop and waits a bounded time for it; it cleans up after itself.
void StopAndWait(const std::shared_ptr<Task>& t) {
  std::unique_lock<std::mutex> lock(t->m);
  // Only an unfinished task is marked stopped.
  if (!t->done) t->stop = true;
  // The wait lasts at most ten seconds; after that, a worker still running finishes alone and
  // cleans up its own part file.
  t->cv.wait_for(lock, std::chrono::seconds(10), [&] { return t->done; });
}

}  // namespace

bool XLInitDownloadEngine() {
  // curl_global_init runs once per process, and its result is kept.
  static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!curlReady) return false;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> lock(e.m);
  e.ready = true;
  return true;
}

int32_t XLURLDownloadToFile(const char16_t* fileName, const char16_t* url,
                            const char16_t* refUrl, int32_t* taskId) {
  // Results: 0 ok, 1 bad or empty arguments, 2 engine not ready, 3 thread not started.
  if (!fileName || !url || !refUrl || !taskId || !*fileName) return 1;
  auto t = std::make_shared<Task>();
  t->path = Utf8(fileName);
  t->partPath = t->path + ".part";
  t->url = Utf8(url);
  t->referer = Utf8(refUrl);
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> lock(e.m);
  if (!e.ready) return 2;
  t->connectSeconds = e.connectSeconds;
  t->stallSeconds = e.stallSeconds;
  t->maxBytes = e.maxBytes;
  t->marginBytes = e.marginBytes;
  // Ids count up from 1 and are never reused; an id is used up even when the thread fails to
  // start.
  int32_t id = e.nextId++;
  try {
    std::thread(Run, t).detach();
  } catch (...) {
    return 3;
  }
  // The task is stored only after its thread started.
  e.tasks[id] = t;
  *taskId = id;
  return 0;
}

int32_t XLQueryTaskInfo(int32_t taskId, int32_t* status, uint64_t* totalSize,
                        uint64_t* receivedSize) {
  if (!status || !totalSize || !receivedSize) return 1;
  Engine& e = TheEngine();
  std::shared_ptr<Task> t;
  {
    std::lock_guard<std::mutex> lock(e.m);
    auto it = e.tasks.find(taskId);
    if (!e.ready || it == e.tasks.end()) return 2;
    t = it->second;
  }
  // The final status and total, which Run sets together under this lock, are read together.
  std::lock_guard<std::mutex> lock(t->m);
  *status = t->status;
  *totalSize = t->total;
  *receivedSize = t->received;
  return 0;
}

int32_t XLStopTask(int32_t taskId) {
  Engine& e = TheEngine();
  std::shared_ptr<Task> t;
  {
    std::lock_guard<std::mutex> lock(e.m);
    auto it = e.tasks.find(taskId);
    if (it == e.tasks.end()) return 1;
    t = it->second;
    // The task is removed before waiting, so the engine lock is not held during the wait.
    e.tasks.erase(it);
  }
  StopAndWait(t);
  return 0;
}

void XLUninitDownloadEngine() {
  Engine& e = TheEngine();
  std::map<int32_t, std::shared_ptr<Task>> tasks;
  {
    std::lock_guard<std::mutex> lock(e.m);
    // The swap empties the map under the lock; the waits run one after another afterwards.
    tasks.swap(e.tasks);
    e.ready = false;
  }
  for (auto& [id, t] : tasks) StopAndWait(t);
}

void XLSetTimeouts(int connectSeconds, int stallSeconds) {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> lock(e.m);
  // Values of zero or less leave a setting unchanged; changes apply only to tasks started later.
  if (connectSeconds > 0) e.connectSeconds = connectSeconds;
  if (stallSeconds > 0) e.stallSeconds = stallSeconds;
}

void XLSetSizeLimit(uint64_t maxBytes, uint64_t marginBytes) {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> lock(e.m);
  e.maxBytes = maxBytes;
  e.marginBytes = marginBytes;
}

}  // namespace platform
