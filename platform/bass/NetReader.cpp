#include "platform/bass/NetReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace zbass {

namespace {
constexpr int64_t kAhead = 1 << 20;   // downloaded ahead of the demuxer
constexpr int64_t kBehind = 1 << 18;  // kept behind it for short seeks back
constexpr int64_t kGap = 1 << 16;     // a forward seek this short waits for the data
constexpr int kChunk = 16384;
}  // namespace

NetReader::NetReader(DOWNLOADPROC proc, void* user, Clock::time_point deadline)
    : proc_(proc), user_(user), deadline_(deadline) {}

NetReader::~NetReader() {
  if (pump_.joinable()) pump_.detach();  // only when destroyed by the thread itself
  if (inner_) avio_closep(&inner_);
}

int NetReader::interrupt(void* self) {
  auto* r = static_cast<NetReader*>(self);
  return r->aborted_ || r->yield_ || r->expired() ? 1 : 0;
}

int NetReader::connect(const std::string& url, int64_t timeoutMs) {
  AVIOInterruptCB cb{&NetReader::interrupt, this};
  AVDictionary* o = nullptr;
  const std::string us = std::to_string(timeoutMs * 1000);
  av_dict_set(&o, "timeout", us.c_str(), 0);
  av_dict_set(&o, "rw_timeout", us.c_str(), 0);
  av_dict_set(&o, "protocol_whitelist", "http,https,tls,tcp", 0);
  av_dict_set(&o, "user_agent", "Zolta", 0);
  int e = avio_open2(&inner_, url.c_str(), AVIO_FLAG_READ, &cb, &o);
  av_dict_free(&o);
  if (e < 0) return e;
  char* mime = nullptr;
  av_opt_get(inner_, "mime_type", AV_OPT_SEARCH_CHILDREN, reinterpret_cast<uint8_t**>(&mime));
  mime_ = mime ? mime : "";
  av_free(mime);
  const int64_t size = avio_size(inner_);
  size_ = size > 0 ? size : -1;
  seekable_ = inner_->seekable != 0;
  release_ = proc_ == nullptr;
  // The thread keeps the reader alive: the callback may free the stream from there.
  auto self = shared_from_this();
  pump_ = std::thread([self] { self->pumpLoop(); });
  return 0;
}

void NetReader::finish() {
  {
    std::lock_guard<std::mutex> lk(m_);
    stop_ = true;
  }
  aborted_ = true;
  cv_.notify_all();
  if (!pump_.joinable()) return;
  if (pump_.get_id() == std::this_thread::get_id())
    pump_.detach();
  else
    pump_.join();
}

void NetReader::abort() {
  aborted_ = true;
  { std::lock_guard<std::mutex> lk(m_); }
  cv_.notify_all();
}

bool NetReader::deliveryDue() const {
  if (!release_ || !proc_) return false;
  const int64_t end = bufStart_ + int64_t(buf_.size());
  if (delivered_ >= bufStart_ && delivered_ < end) return true;
  // The end is told once, when the whole file came through.
  return eof_ && !endSent_ && err_ == 0 && delivered_ == end && (size_ < 0 || end >= size_);
}

bool NetReader::canRead() const {
  return !eof_ && !seekPending_ && int64_t(bufStart_ + buf_.size()) - pos_ < kAhead;
}

void NetReader::pumpLoop() {
  std::vector<uint8_t> chunk(kChunk);
  for (;;) {
    deliverPending();
    uint64_t gen;
    {
      std::unique_lock<std::mutex> lk(m_);
      cv_.wait(lk, [&] {
        return stop_ || aborted_ || canRead() || deliveryDue();
      });
      if (stop_ || aborted_) return;
      if (!canRead()) continue;  // only delivery is due
      gen = gen_;
    }
    int n;
    {
      std::lock_guard<std::mutex> io(ioLock_);
      n = avio_read_partial(inner_, chunk.data(), kChunk);
    }
    std::lock_guard<std::mutex> lk(m_);
    if (gen != gen_) continue;  // the connection moved meanwhile
    if (n > 0) {
      buf_.append(reinterpret_cast<const char*>(chunk.data()), size_t(n));
      downloaded_ = bufStart_ + int64_t(buf_.size());
    } else {
      eof_ = true;
      // Without a length, FFmpeg tells the end of a kept-alive chunked answer as EIO.
      const bool clean = n == 0 || n == AVERROR_EOF || (n == AVERROR(EIO) && size_ < 0);
      err_ = clean ? 0 : n;
    }
    cv_.notify_all();
  }
}

void NetReader::deliverPending() {
  if (!proc_) return;
  std::lock_guard<std::mutex> dl(deliverLock_);
  for (;;) {
    std::string out;
    bool end = false;
    {
      std::lock_guard<std::mutex> lk(m_);
      if (stop_ || aborted_ || !deliveryDue()) return;
      const int64_t stop = bufStart_ + int64_t(buf_.size());
      if (delivered_ < stop) {
        out = buf_.substr(size_t(delivered_ - bufStart_));
        delivered_ = stop;
      } else {
        endSent_ = true;
        end = true;
      }
    }
    if (end)
      proc_(nullptr, 0, user_);
    else
      proc_(out.data(), DWORD(out.size()), user_);
  }
}

std::string NetReader::head(size_t n, int* err) {
  std::unique_lock<std::mutex> lk(m_);
  cv_.wait_until(lk, deadline_, [&] {
    return aborted_ || eof_ || (bufStart_ == 0 && buf_.size() >= n);
  });
  *err = 0;
  if (bufStart_ == 0 && !buf_.empty()) return buf_;
  *err = aborted_ ? AVERROR_EXIT : Clock::now() > deadline_ ? AVERROR(ETIMEDOUT)
                                                              : (err_ ? err_ : AVERROR_EOF);
  return "";
}

void NetReader::releaseDelivery() {
  {
    std::lock_guard<std::mutex> lk(m_);
    release_ = true;
  }
  // What came so far goes out now: the download thread may be waiting for the server.
  deliverPending();
  cv_.notify_all();
}

void NetReader::trim() {
  int64_t to = pos_ - kBehind;
  if (proc_ && delivered_ >= bufStart_) to = std::min(to, delivered_);
  if (to <= bufStart_ + kBehind) return;  // in steps, not on every read
  buf_.erase(0, size_t(to - bufStart_));
  bufStart_ = to;
}

int NetReader::read(void* self, uint8_t* buf, int size) {
  auto* r = static_cast<NetReader*>(self);
  std::unique_lock<std::mutex> lk(r->m_);
  auto ready = [&] {
    const int64_t end = r->bufStart_ + int64_t(r->buf_.size());
    return r->aborted_ || r->eof_ || (r->pos_ >= r->bufStart_ && r->pos_ < end);
  };
  if (r->opening_)
    r->cv_.wait_until(lk, r->deadline_, ready);
  else
    r->cv_.wait(lk, ready);  // a stalled server ends by its time-out, or the stream is freed
  if (r->aborted_ || r->expired()) return AVERROR_EXIT;
  const int64_t end = r->bufStart_ + int64_t(r->buf_.size());
  if (r->pos_ < r->bufStart_ || r->pos_ >= end) return r->err_ ? r->err_ : AVERROR_EOF;
  const int n = int(std::min<int64_t>(size, end - r->pos_));
  std::memcpy(buf, r->buf_.data() + (r->pos_ - r->bufStart_), size_t(n));
  r->pos_ += n;
  r->trim();
  r->cv_.notify_all();
  return n;
}

bool NetReader::arrived(int64_t pos) {
  std::lock_guard<std::mutex> lk(m_);
  const int64_t end = bufStart_ + int64_t(buf_.size());
  return pos <= end || (pos - end < kGap && !eof_);
}

int64_t NetReader::seek(void* self, int64_t offset, int whence) {
  auto* r = static_cast<NetReader*>(self);
  if (whence & AVSEEK_SIZE) return r->size_ >= 0 ? r->size_ : AVERROR(ENOSYS);
  whence &= ~AVSEEK_FORCE;
  std::unique_lock<std::mutex> lk(r->m_);
  int64_t target = whence == SEEK_CUR ? r->pos_ + offset
                   : whence == SEEK_END ? (r->size_ < 0 ? -1 : r->size_ + offset)
                                        : offset;
  if (target < 0) return AVERROR(EINVAL);
  const int64_t end = r->bufStart_ + int64_t(r->buf_.size());
  if (target >= r->bufStart_ && (target <= end || (target - end < kGap && !r->eof_))) {
    r->pos_ = target;  // in the window, or soon there
    return target;
  }
  if (!r->seekable_) return AVERROR(ENOSYS);
  // Far away: the connection moves there once the download thread lets go of it.
  r->seekPending_ = true;
  ++r->gen_;
  lk.unlock();
  int64_t got;
  {
    r->yield_ = true;  // a read waiting for the server gives up the connection
    std::lock_guard<std::mutex> io(r->ioLock_);
    r->yield_ = false;
    got = avio_seek(r->inner_, target, SEEK_SET);
  }
  lk.lock();
  r->seekPending_ = false;
  ++r->gen_;
  r->buf_.clear();
  r->bufStart_ = got < 0 ? target : got;
  r->pos_ = r->bufStart_;
  r->eof_ = got < 0;
  r->err_ = got < 0 ? int(got) : 0;
  r->cv_.notify_all();
  return got;
}

}  // namespace zbass
