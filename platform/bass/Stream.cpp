/*
 * Runs one stream's decoding and transport. A background thread reads chunks from the source into
 * a ring of 16-bit samples, and mix on the device side takes them out; play, pause, stop,
 * setPosition and the query methods change or read the shared state under m_. decM_ guards the
 * source and is always taken before m_, so the loop can read without holding m_ and the device
 * keeps mixing during a slow read. Each seek bumps gen_, and any chunk read across a seek is
 * thrown away.
 */
#include "platform/bass/Stream.h"

#include <algorithm>
#include <chrono>

extern "C" {
#include <libswresample/swresample.h>
}

namespace zbass {

namespace {
// Frames asked of the source per read; the chunk buffer holds this many frames of every channel.
constexpr int kChunkFrames = 2048;
// Frames of output history kept for data and level queries, about 0.19 s at 44100 Hz.
constexpr size_t kHistFrames = 8192;

// Polls instead of a timed lock, whose clock-based wait thread checkers cannot follow.
bool TryLockFor(std::unique_lock<std::mutex>& lk, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Returns as soon as try_lock succeeds; otherwise it checks the deadline and then sleeps 1 ms,
  // so the wait can run past ms by about a millisecond plus scheduling.
  while (!lk.try_lock()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace

// Rate and channels are read from the source once and never change afterwards. For example, a
// 44100 Hz network stream gets a ring of 88200 frames, and the history holds kHistFrames frames of
// every channel.
Stream::Stream(DWORD handle, std::unique_ptr<Source> src, DWORD flags, bool net,
               std::string path)
    : handle_(handle), src_(std::move(src)), flags_(flags), net_(net), path_(std::move(path)) {
  rate_ = src_->rate();
  chans_ = src_->channels();
  // One second ahead, network streams two; bounded whatever the rate claims.
  ringCap_ = int(std::clamp<int64_t>(int64_t(rate_) * (net_ ? 2 : 1), 1, 1 << 22));
  hist_.assign(kHistFrames * chans_, 0);
}

// shutdown runs first, so the decoding thread has been joined or detached before the resampler
// goes; swr_free also accepts a null context.
Stream::~Stream() {
  shutdown();
  swr_free(&swr_);
}

// abort_ and Stopped are set under m_ so every wait predicate sees them. The source is aborted
// outside m_ so that a blocking read returns and the thread can take the locks again.
void Stream::shutdown() {
  {
    std::lock_guard<std::mutex> lk(m_);
    abort_ = true;
    state_ = Stopped;
  }
  src_->abort();
  cv_.notify_all();
  // Joining from the decoding thread itself would never return, so that case detaches; the shared
  // pointer captured by the thread keeps the object alive until the loop exits.
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();  // freed from its own download callback
    else
      thread_.join();
  }
}

// Starts the thread at most once. Decode-only streams never get one: their data is read on demand
// through readDecoded.
void Stream::startThread() {
  if (threadStarted_ || decodeOnly()) return;
  threadStarted_ = true;
  // The thread keeps the stream alive: a download callback may free it from there.
  auto self = shared_from_this();
  thread_ = std::thread([self] { self->decodeLoop(); });
}

void Stream::decodeLoop() {
  // setPosition compares against this to refuse a seek made from inside this thread's read.
  decoderId_ = std::this_thread::get_id();
  std::vector<int16_t> chunk(size_t(kChunkFrames) * chans_);
  // Once full, the ring is filled again only after half of it has played: one wake of this
  // thread decodes many chunks instead of one a device period.
  bool filling = true;
  for (;;) {
    uint64_t gen;
    {
      std::unique_lock<std::mutex> lk(m_);
      // filling stays true until the ring reaches ringCap_; after that, the wait wakes only once
      // needsDecoding sees less than half left.
      if (filling && bufferedFrames() >= ringCap_) filling = false;
      // At end of file the thread sleeps; a seek clears eof_ and notifies, and decoding resumes.
      cv_.wait(lk, [&] { return abort_ || (!eof_ && (filling || needsDecoding())); });
      if (abort_) return;
      filling = true;
      // The generation is taken under m_ so a chunk read across a seek can be recognised later.
      gen = gen_;
    }
    int n;
    {
      std::lock_guard<std::mutex> dl(decM_);
      // A seek that ran between releasing m_ and taking decM_ makes this read stale, so the loop
      // starts over without reading.
      if (gen != gen_) continue;
      n = src_->read(chunk.data(), kChunkFrames);
    }
    std::lock_guard<std::mutex> lk(m_);
    // A seek can also slip in between releasing decM_ and taking m_, so the generation is checked
    // a second time.
    if (gen != gen_ || abort_) continue;
    // A zero or a negative read both end decoding; the error code is not kept.
    if (n <= 0) {
      eof_ = true;
    } else {
      // Samples already played are cut off only once they make up at least half of the vector, so
      // erasing stays cheap overall. For example, 10000 samples with ringPos_ at 6000 shrink to
      // the 4000 unplayed.
      if (ringPos_ > 0 && ringPos_ * 2 >= ring_.size()) {
        ring_.erase(ring_.begin(), ring_.begin() + ringPos_);
        ringPos_ = 0;
      }
      ring_.insert(ring_.end(), chunk.begin(), chunk.begin() + size_t(n) * chans_);
    }
    // Wakes play while it waits for its first quarter second, and any other waiter.
    cv_.notify_all();
  }
}

// A rewind happens on restart or after a natural end. A failed rewind fails the call only when
// restart was asked; otherwise play goes on from where it is.
int Stream::play(bool restart) {
  if (decodeOnly()) return BASS_ERROR_DECODE;
  bool rewind = false;
  {
    std::lock_guard<std::mutex> lk(m_);
    if (abort_) return BASS_ERROR_HANDLE;
    rewind = restart || ended_;
  }
  if (rewind) {
    int r = setPosition(0);
    if (r != BASS_OK && restart) return r;
  }
  // The thread is started under m_, and the notify wakes a thread that is already idle.
  std::unique_lock<std::mutex> lk(m_);
  startThread();
  cv_.notify_all();
  // A file starts with a quarter second decoded, so its first sample plays at once.
  if (!net_)
    cv_.wait_for(lk, std::chrono::milliseconds(500),
                 [&] { return abort_ || eof_ || bufferedFrames() >= rate_ / 4; });
  // prebuffered_ is reset only when the stream was not already playing, so resuming a paused
  // network stream waits for its prebuffer again.
  if (state_ != Playing) prebuffered_ = false;
  state_ = Playing;
  ended_ = false;
  // Clearing drained_ lets mix feed the device again and cancels a pending markEnded.
  drained_ = false;
  return BASS_OK;
}

int Stream::pause() {
  std::lock_guard<std::mutex> lk(m_);
  // Only a playing stream can pause; the ring and the position stay as they are.
  if (state_ != Playing) return BASS_ERROR_NOPLAY;
  state_ = Paused;
  return BASS_OK;
}

int Stream::stop() {
  if (decodeOnly()) return BASS_ERROR_DECODE;
  std::lock_guard<std::mutex> lk(m_);
  // The position and the decoded ring are kept, so the next play without restart goes on from
  // here.
  state_ = Stopped;
  return BASS_OK;
}

DWORD Stream::active() {
  std::lock_guard<std::mutex> lk(m_);
  // Decode channels never fill the ring, so they report stopped as soon as readDecoded has set
  // eof_.
  if (decodeOnly()) return eof_ && bufferedFrames() == 0 ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
  switch (state_) {
    case Playing:
      // Stalled means playing with nothing decoded before the end, or a network stream still
      // waiting for its prebuffer.
      if (!eof_ && (bufferedFrames() == 0 || (net_ && !prebuffered_))) return BASS_ACTIVE_STALLED;
      return BASS_ACTIVE_PLAYING;
    case Paused:
      return BASS_ACTIVE_PAUSED;
    default:
      return BASS_ACTIVE_STOPPED;
  }
}

bool Stream::playing() {
  std::lock_guard<std::mutex> lk(m_);
  return state_ == Playing;
}

bool Stream::markEnded() {
  std::lock_guard<std::mutex> lk(m_);
  // The stream ends only if it is still Playing and mix has handed over its last sample; a play or
  // seek in between clears drained_, and the end is then dropped. ended_ makes the next play
  // rewind.
  if (state_ != Playing || !drained_) return false;
  state_ = Stopped;
  ended_ = true;
  return true;
}

int64_t Stream::lengthBytes() const {
  int64_t f = src_->lengthFrames();
  // Two bytes per sample. An unknown length, or one whose byte count would overflow int64, gives
  // -1.
  return f < 0 || f > INT64_MAX / (2 * chans_) ? -1 : f * 2 * chans_;
}

QWORD Stream::positionBytes() {
  std::lock_guard<std::mutex> lk(m_);
  // Counts frames the device has taken, not those decoded ahead.
  return QWORD(posFrames_) * 2 * chans_;
}

int Stream::setPosition(QWORD bytes) {
  // The byte position rounds down to a whole frame: 1001 bytes of stereo give frame 250.
  int64_t frame = int64_t(bytes / QWORD(2 * chans_));
  int64_t len = src_->lengthFrames();
  // A frame past a known length fails, while exactly the length is accepted; with an unknown
  // length any frame is tried.
  if (len >= 0 && frame > len) return BASS_ERROR_POSITION;
  // A read may wait for a server or plough through a damaged file: seeking then gives up
  // instead of waiting too.
  std::unique_lock<std::mutex> dl(decM_, std::defer_lock);
  if (std::this_thread::get_id() == decoderId_.load())
    return BASS_ERROR_NOTAVAIL;  // from a download callback, in the middle of a read
  if (!TryLockFor(dl, 300)) return BASS_ERROR_NOTAVAIL;
  // A failed seek leaves the ring and the position untouched.
  if (!src_->seek(frame)) return BASS_ERROR_POSITION;
  std::lock_guard<std::mutex> lk(m_);
  // The generation bump makes the loop discard a chunk it is reading right now.
  ++gen_;
  ring_.clear();
  ringPos_ = 0;
  eof_ = false;
  ended_ = false;
  drained_ = false;
  posFrames_ = frame;
  // Resampled leftovers and the resampler's internal delay are discarded, so no sample from before
  // the seek plays after it.
  rsOut_.clear();
  rsFlushed_ = false;
  if (swr_) swr_init(swr_);
  cv_.notify_all();
  return BASS_OK;
}

QWORD Stream::filePosition(DWORD mode) {
  switch (mode) {
    // Current and download position both report the source's reader offset; unknown gives all bits
    // set.
    case BASS_FILEPOS_CURRENT:
    case BASS_FILEPOS_DOWNLOAD: {
      int64_t p = src_->filePosition();
      return p < 0 ? QWORD(-1) : QWORD(p);
    }
    case BASS_FILEPOS_END: {
      int64_t l = src_->fileLength();
      return l < 0 ? QWORD(-1) : QWORD(l);
    }
    default:
      return QWORD(-1);
  }
}

void Stream::setVolume(float v) {
  std::lock_guard<std::mutex> lk(m_);
  // Negative volume becomes silence, and there is no upper bound.
  volume_ = v < 0 ? 0 : v;
}

float Stream::volume() {
  std::lock_guard<std::mutex> lk(m_);
  return volume_;
}

void Stream::setPrebuffer(int percent) {
  std::lock_guard<std::mutex> lk(m_);
  prebufPercent_ = std::clamp(percent, 0, 100);
}

void Stream::addFx(DWORD fx, int priority) {
  std::lock_guard<std::mutex> lk(m_);
  // New bands start at 8000 Hz, 12 semitones and 0 dB. A handle already present is added a second
  // time, and removeFx takes the first match.
  FxEntry e{fx, priority, {8000.0f, 12.0f, 0.0f}, {}};
  e.band.set(e.params.fCenter, e.params.fBandwidth, e.params.fGain, rate_);
  // Higher priority runs first; equal priorities in the order they were set.
  auto at = std::find_if(fx_.begin(), fx_.end(),
                         [&](const FxEntry& x) { return x.priority < priority; });
  fx_.insert(at, e);
}

bool Stream::removeFx(DWORD fx) {
  std::lock_guard<std::mutex> lk(m_);
  auto it = std::find_if(fx_.begin(), fx_.end(), [&](const FxEntry& x) { return x.handle == fx; });
  if (it == fx_.end()) return false;
  fx_.erase(it);
  return true;
}

// The ranges are checked before locking and written as negated ranges, so a NaN fails too. Only
// the first entry with the handle is changed.
int Stream::setFx(DWORD fx, const BASS_DX8_PARAMEQ& p) {
  // A centre the rate cannot carry is kept; the band then does nothing.
  if (!(p.fCenter >= 80.0f && p.fCenter <= 16000.0f) ||
      !(p.fBandwidth >= 1.0f && p.fBandwidth <= 36.0f) ||
      !(p.fGain >= -15.0f && p.fGain <= 15.0f))
    return BASS_ERROR_ILLPARAM;
  std::lock_guard<std::mutex> lk(m_);
  for (auto& e : fx_) {
    if (e.handle != fx) continue;
    e.params = p;
    e.band.set(p.fCenter, p.fBandwidth, p.fGain, rate_);
    return BASS_OK;
  }
  return BASS_ERROR_HANDLE;
}

bool Stream::getFx(DWORD fx, BASS_DX8_PARAMEQ* p) {
  std::lock_guard<std::mutex> lk(m_);
  // p is written without a null check, so callers pass a valid pointer.
  for (auto& e : fx_)
    if (e.handle == fx) {
      *p = e.params;
      return true;
    }
  return false;
}

std::vector<DWORD> Stream::fxHandles() {
  std::lock_guard<std::mutex> lk(m_);
  std::vector<DWORD> v;
  // Handles come out in processing order, highest priority first.
  for (auto& e : fx_) v.push_back(e.handle);
  return v;
}

void Stream::addSync(const SyncEntry& s) {
  std::lock_guard<std::mutex> lk(m_);
  syncs_.push_back(s);
}

bool Stream::removeSync(DWORD sync) {
  std::lock_guard<std::mutex> lk(m_);
  auto it = std::find_if(syncs_.begin(), syncs_.end(),
                         [&](const SyncEntry& s) { return s.handle == sync; });
  if (it == syncs_.end()) return false;
  syncs_.erase(it);
  return true;
}

// The copies are returned so they can be called after m_ is released.
std::vector<SyncEntry> Stream::endSyncs() {
  std::lock_guard<std::mutex> lk(m_);
  std::vector<SyncEntry> out;
  for (auto it = syncs_.begin(); it != syncs_.end();) {
    // The low 24 bits hold the sync type, so BASS_SYNC_ONETIME in the top bit does not hide an end
    // sync. A one-time sync is returned once and then removed.
    if ((it->type & 0xFFFFFF) == BASS_SYNC_END) {
      out.push_back(*it);
      if (it->type & BASS_SYNC_ONETIME) {
        it = syncs_.erase(it);
        continue;
      }
    }
    ++it;
  }
  return out;
}

}  // namespace zbass
