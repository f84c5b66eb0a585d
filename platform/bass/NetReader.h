// Download side of a network stream: a thread of its own reads the connection as data
// comes, hands each byte once and in order to the download callback, and keeps a window
// of the stream that the demuxer reads through an FFmpeg I/O context.
// Internal to the audio library.
#pragma once
#include "platform/bass/bass.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVIOContext;

namespace zbass {

class NetReader : public std::enable_shared_from_this<NetReader> {
 public:
  using Clock = std::chrono::steady_clock;
  NetReader(DOWNLOADPROC proc, void* user, Clock::time_point deadline);
  ~NetReader();

  // Connects (FFmpeg's http(s), timeout in ms) and starts downloading. Returns an AVERROR.
  int connect(const std::string& url, int64_t timeoutMs);
  // Ends the download thread; safe from the download callback and when never started.
  void finish();
  void abort();

  // Waits (until the opening deadline) for n bytes from the start or the end of data;
  // returns the bytes there, or sets *err (an AVERROR) when nothing came.
  std::string head(size_t n, int* err);
  // Download callback from now on, starting with what came so far (given on this thread).
  void releaseDelivery();
  void opened() { opening_ = false; }

  std::string mimeType() const { return mime_; }
  bool seekable() const { return seekable_; }
  int64_t size() const { return size_; }
  int64_t downloaded() const { return downloaded_.load(); }
  bool expired() const { return opening_ && Clock::now() > deadline_; }
  // Whether the stream has come up to pos, or nearly: reading there needs no more waiting
  // for the server than reading on does.
  bool arrived(int64_t pos);

  // FFmpeg I/O callbacks; opaque is the reader.
  static int read(void* self, uint8_t* buf, int size);
  static int64_t seek(void* self, int64_t offset, int whence);

 private:
  static int interrupt(void* self);
  void pumpLoop();
  void deliverPending();
  bool canRead() const;
  bool deliveryDue() const;
  void trim();

  AVIOContext* inner_ = nullptr;
  const DOWNLOADPROC proc_;
  void* const user_;
  const Clock::time_point deadline_;  // opening ends by then, even on a trickling server
  std::string mime_;
  bool seekable_ = false;
  int64_t size_ = -1;
  std::atomic<bool> opening_{true};
  std::atomic<bool> aborted_{false};
  std::atomic<bool> yield_{false};
  std::atomic<int64_t> downloaded_{0};

  std::mutex deliverLock_;  // one callback at a time, in the order of the stream
  std::mutex ioLock_;  // the connection: held by the download thread while it reads
  std::mutex m_;       // everything below
  std::condition_variable cv_;
  std::thread pump_;
  bool stop_ = false;
  bool release_ = false;
  std::string buf_;       // the window: stream bytes from bufStart_ on
  int64_t bufStart_ = 0;
  int64_t pos_ = 0;       // the demuxer's next byte
  uint64_t gen_ = 0;      // bumped when the connection moves
  bool seekPending_ = false;
  bool eof_ = false;
  int err_ = 0;           // AVERROR that ended the download, 0 at a clean end
  int64_t delivered_ = 0;  // bytes given to the callback: the stream up to here
  bool endSent_ = false;
};

}  // namespace zbass
