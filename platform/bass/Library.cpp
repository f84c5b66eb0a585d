/*
 * Runs the process-wide audio state: streams by handle, the owners of effects and syncs, the SDL
 * output device with its park, the mixing callback and a sync thread. Playing a stream goes
 * through attach, which puts it on playing_ and wakes the device. SDL's callback, mixInto, mixes
 * playing_ under mixLock_, moves streams that ran out to draining_, and one callback later marks
 * them ended and queues their end syncs for the sync thread. When nothing is left, mixInto flags
 * idle, and the sync thread rests the device through pauseIfIdle. lock_ is always taken before
 * mixLock_, and mixLock_ before syncLock_. init must come first; free ends the sync thread of that
 * init.
 */
#include "platform/bass/Library.h"

#include "platform/bass/DevicePark.h"

#include <SDL.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>

namespace zbass {

namespace {
// Kept per thread, so each caller reads the code of its own last call.
thread_local int t_error = BASS_OK;
}  // namespace

void SetError(int code) { t_error = code; }
int GetError() { return t_error; }

std::string Utf16ToUtf8(const char16_t* s) {
  std::string out;
  if (!s) return out;
  for (size_t i = 0; s[i]; ++i) {
    uint32_t c = s[i];
    // A high surrogate followed by a low one forms one code point. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Reading s[i + 1] stays within the string, since
    // s[i] is non-zero.
    if (c >= 0xD800 && c < 0xDC00 && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    // The UTF-8 length follows the code point range: 1, 2, 3 or 4 bytes.
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

Library& Library::get() {
  static Library* lib = new Library();  // never destroyed: threads may outlive main
  return *lib;
}

int Library::init(int device, DWORD freq) {
  std::lock_guard<std::mutex> lk(lock_);
  if (inited_) return BASS_ERROR_ALREADY;
  // Only -1, 0 and 1 are accepted. With 0 no device is opened (dev_ stays 0), but the sync thread
  // still runs.
  if (device < -1 || device > 1) return BASS_ERROR_DEVICE;
  av_log_set_level(AV_LOG_FATAL);  // broken files are reported by error codes
  masterVolume = 1.0f;
  devRate_ = freq ? int(freq) : 44100;
  dev_ = 0;
  if (device != 0) {
    // SIGINT and SIGTERM stay the program's: SDL would turn them into quit events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return BASS_ERROR_DRIVER;
    SDL_AudioSpec want{}, have{};
    want.freq = devRate_;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 1024 frames a period; the callback gets 4 bytes per frame (2 channels of 16 bits).
    want.samples = 1024;
    want.callback = &Library::audioCallback;
    want.userdata = this;
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return BASS_ERROR_DRIVER;
    }
    park_ = std::make_unique<DevicePark>(dev_);
  }
  uint64_t gen;
  {
    std::lock_guard<std::mutex> sl(syncLock_);
    // The thread keeps this generation: free bumps syncGen_, which ends it, and a thread from an
    // earlier init never acts on a later one.
    gen = syncGen_;
  }
  syncThread_ = std::thread([this, gen] { syncLoop(gen); });
  inited_ = true;
  started_ = true;
  devPaused_ = true;  // opened at rest; the first channel played wakes it
  {
    std::lock_guard<std::mutex> ml(mixLock_);
    idleAsked_ = false;
  }
  return BASS_OK;
}

int Library::free() {
  std::map<DWORD, std::shared_ptr<Stream>> streams;
  uint32_t dev;
  std::unique_ptr<DevicePark> park;
  {
    std::lock_guard<std::mutex> lk(lock_);
    if (!inited_) return BASS_ERROR_INIT;
    inited_ = false;
    started_ = false;
    // State is moved out under lock_, so shutdown, closing and joining happen without holding it.
    streams.swap(streams_);
    fxOwner_.clear();
    syncOwner_.clear();
    dev = dev_;
    dev_ = 0;
    park.swap(park_);
  }
  park.reset();  // the device's thread must run to end
  if (dev) {
    SDL_CloseAudioDevice(dev);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  {
    std::lock_guard<std::mutex> ml(mixLock_);
    playing_.clear();
    draining_.clear();
  }
  for (auto& s : streams) s.second->shutdown();
  streams.clear();
  {
    std::lock_guard<std::mutex> sl(syncLock_);
    ++syncGen_;  // ends the sync thread of this device
    syncQueue_.clear();
    idle_ = false;
  }
  syncCv_.notify_all();
  if (syncThread_.joinable()) {
    // free can run inside an end sync on the sync thread itself, where joining would wait forever.
    // Detached, that thread returns at its next wait because the generation changed.
    if (syncThread_.get_id() == std::this_thread::get_id())
      syncThread_.detach();
    else
      syncThread_.join();
  }
  return BASS_OK;
}

int Library::start() {
  std::lock_guard<std::mutex> lk(lock_);
  if (!inited_) return BASS_ERROR_INIT;
  started_ = true;
  bool idle;
  {
    // Channels stopped or paused while output was stopped are still on the list.
    std::lock_guard<std::mutex> ml(mixLock_);
    // The device wakes only if a listed stream still plays; an all-stopped list leaves it at rest.
    idle = std::none_of(playing_.begin(), playing_.end(),
                        [](const std::shared_ptr<Stream>& p) { return p->playing(); });
    if (!idle) idleAsked_ = false;
  }
  if (dev_ && !idle && devPaused_) {
    park_->Wake();
    devPaused_ = false;
  }
  return BASS_OK;
}

bool Library::outputRunning() {
  std::lock_guard<std::mutex> lk(lock_);
  return inited_ && started_ && dev_ != 0;
}

int Library::stop() {
  std::lock_guard<std::mutex> lk(lock_);
  if (!inited_) return BASS_ERROR_INIT;
  started_ = false;
  if (dev_ && !devPaused_) {
    park_->Rest();
    devPaused_ = true;
  }
  return BASS_OK;
}

bool Library::deviceRunning() {
  std::lock_guard<std::mutex> lk(lock_);
  return inited_ && dev_ != 0 && SDL_GetAudioDeviceStatus(dev_) == SDL_AUDIO_PLAYING;
}

DWORD Library::add(std::shared_ptr<Stream> s) {
  std::lock_guard<std::mutex> lk(lock_);
  if (!inited_) return 0;
  DWORD h = s->handle();
  streams_[h] = std::move(s);
  return h;
}

std::shared_ptr<Stream> Library::find(DWORD handle) {
  std::lock_guard<std::mutex> lk(lock_);
  auto it = streams_.find(handle);
  return it == streams_.end() ? nullptr : it->second;
}

bool Library::remove(DWORD handle) {
  std::shared_ptr<Stream> s;
  {
    std::lock_guard<std::mutex> lk(lock_);
    auto it = streams_.find(handle);
    if (it == streams_.end()) return false;
    s = it->second;
    streams_.erase(it);
    for (auto f = fxOwner_.begin(); f != fxOwner_.end();)
      f = f->second == handle ? fxOwner_.erase(f) : std::next(f);
    for (auto y = syncOwner_.begin(); y != syncOwner_.end();)
      y = y->second == handle ? syncOwner_.erase(y) : std::next(y);
  }
  {
    std::lock_guard<std::mutex> ml(mixLock_);
    playing_.erase(std::remove(playing_.begin(), playing_.end(), s), playing_.end());
    draining_.erase(std::remove_if(draining_.begin(), draining_.end(),
                                   [&](const auto& d) { return d.first == s; }),
                    draining_.end());
  }
  s->shutdown();
  return true;
}

void Library::addFxOwner(DWORD fx, DWORD stream) {
  std::lock_guard<std::mutex> lk(lock_);
  fxOwner_[fx] = stream;
}

std::shared_ptr<Stream> Library::fxOwner(DWORD fx) {
  std::lock_guard<std::mutex> lk(lock_);
  auto it = fxOwner_.find(fx);
  if (it == fxOwner_.end()) return nullptr;
  auto s = streams_.find(it->second);
  return s == streams_.end() ? nullptr : s->second;
}

void Library::dropFx(DWORD fx) {
  std::lock_guard<std::mutex> lk(lock_);
  fxOwner_.erase(fx);
}

void Library::addSyncOwner(DWORD sync, DWORD stream) {
  std::lock_guard<std::mutex> lk(lock_);
  syncOwner_[sync] = stream;
}

void Library::dropSync(DWORD sync) {
  std::lock_guard<std::mutex> lk(lock_);
  syncOwner_.erase(sync);
}

void Library::attach(const std::shared_ptr<Stream>& s) {
  // lock_ orders this against pauseIfIdle: a stream put on the device is never left on a
  // device paused after it came.
  std::lock_guard<std::mutex> lk(lock_);
  {
    std::lock_guard<std::mutex> ml(mixLock_);
    // A stream appears on playing_ at most once.
    if (std::find(playing_.begin(), playing_.end(), s) == playing_.end()) playing_.push_back(s);
    // Clearing this lets the next empty callback ask for idle again.
    idleAsked_ = false;
  }
  // While output is stopped the stream waits on the list, and start wakes the device.
  if (dev_ && started_ && devPaused_) {
    park_->Wake();
    devPaused_ = false;
  }
}

void Library::pauseIfIdle() {
  std::lock_guard<std::mutex> lk(lock_);
  if (!dev_ || devPaused_) return;
  {
    std::lock_guard<std::mutex> ml(mixLock_);
    // Checked again under mixLock_: a stream attached after the idle request keeps the device
    // running.
    if (!playing_.empty() || !draining_.empty()) return;
  }
  park_->Rest();  // waits for a running callback, which takes no lock_
  devPaused_ = true;
}

void Library::audioCallback(void* self, uint8_t* out, int len) {
  // len is in bytes at 4 per frame, so 4096 bytes is 1024 frames.
  static_cast<Library*>(self)->mixInto(reinterpret_cast<int16_t*>(out), len / 4);
}

void Library::mixInto(int16_t* out, int frames) {
  std::lock_guard<std::mutex> ml(mixLock_);
  ++callbacks_;
  // What drained in an earlier callback has gone to the device by now.
  for (auto it = draining_.begin(); it != draining_.end();) {
    // An entry made in callback N is finished in callback N+1 or later, once its last samples have
    // been handed to the device.
    if (it->second < callbacks_) {
      // Only when markEnded returns true are end syncs queued and the stream taken off playing_.
      if (it->first->markEnded()) {
        queueEnd(it->first);
        playing_.erase(std::remove(playing_.begin(), playing_.end(), it->first), playing_.end());
      }
      it = draining_.erase(it);
    } else {
      ++it;
    }
  }
  // Interleaved stereo floats, zeroed every period before the streams add into them.
  acc_.assign(size_t(frames) * 2, 0.0f);
  for (size_t i = 0; i < playing_.size();) {
    auto& s = playing_[i];
    // A true result means the stream ran out in this period; it is stamped with this callback's
    // count.
    if (s->mix(acc_.data(), frames, devRate_)) draining_.emplace_back(s, callbacks_);
    // A stream that stopped leaves the list, while its draining_ entry still holds a reference.
    if (!s->playing())
      playing_.erase(playing_.begin() + i);
    else
      ++i;
  }
  if (playing_.empty() && draining_.empty() && !idleAsked_) {
    // Pausing waits for this callback, so the sync thread does it.
    idleAsked_ = true;
    {
      std::lock_guard<std::mutex> sl(syncLock_);
      idle_ = true;
    }
    syncCv_.notify_all();
  }
  // ToS16 clamps, so a mix above full scale saturates at the 16-bit limits.
  const float g = masterVolume.load() * 32768.0f;
  for (size_t i = 0; i < acc_.size(); ++i)
    out[i] = ToS16(acc_[i], g);
}

void Library::queueEnd(const std::shared_ptr<Stream>& s) {
  {
    std::lock_guard<std::mutex> sl(syncLock_);
    syncQueue_.push_back(s);
  }
  syncCv_.notify_all();
}

void Library::syncLoop(uint64_t gen) {
  for (;;) {
    std::shared_ptr<Stream> s;
    bool idle = false;
    {
      std::unique_lock<std::mutex> sl(syncLock_);
      // Wakes for a new generation, a queued stream, or an idle request.
      syncCv_.wait(sl, [&] { return syncGen_ != gen || !syncQueue_.empty() || idle_; });
      if (syncGen_ != gen) return;
      if (!syncQueue_.empty()) {
        // The queue holds weak references; a stream already freed gives null and is skipped.
        s = syncQueue_.front().lock();
        syncQueue_.pop_front();
      } else {
        idle = true;
        idle_ = false;
      }
    }
    if (idle) {
      pauseIfIdle();
      continue;
    }
    if (!s) continue;
    for (const auto& y : s->endSyncs()) {
      // Stops once the stream is gone, possibly freed by an earlier sync's callback in this loop.
      if (!find(s->handle())) break;  // freed, maybe by an earlier callback
      // One-time syncs are dropped before their callback runs.
      if (y.type & BASS_SYNC_ONETIME) dropSync(y.handle);
      if (y.proc) y.proc(y.handle, s->handle(), 0, y.user);
    }
  }
}

}  // namespace zbass
