#include "platform/bass/DevicePark.h"

#include <SDL.h>

namespace zbass {

DevicePark::DevicePark(uint32_t dev) : dev_(dev) {
  thread_ = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lk(m_);
  cv_.wait(lk, [this] { return held_; });
}

DevicePark::~DevicePark() {
  {
    std::lock_guard<std::mutex> lk(m_);
    quit_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void DevicePark::Rest() { Want(true); }

void DevicePark::Wake() { Want(false); }

bool DevicePark::Resting() {
  std::lock_guard<std::mutex> lk(m_);
  return held_;
}

void DevicePark::Want(bool rest) {
  std::unique_lock<std::mutex> lk(m_);
  want_ = rest;
  cv_.notify_all();
  cv_.wait(lk, [&] { return held_ == rest; });
}

// The device's lock is recursive and belongs to the thread that took it: this thread takes
// it, pauses or unpauses under it, and lets it go.
void DevicePark::Run() {
  std::unique_lock<std::mutex> lk(m_);
  for (;;) {
    cv_.wait(lk, [this] { return quit_ || want_ != held_; });
    const bool rest = want_ && !quit_;
    if (rest && !held_) {
      SDL_LockAudioDevice(dev_);  // waits for a running period, which never takes m_
      SDL_PauseAudioDevice(dev_, 1);
    } else if (!rest && held_) {
      if (!quit_) SDL_PauseAudioDevice(dev_, 0);
      SDL_UnlockAudioDevice(dev_);
    }
    held_ = rest;
    cv_.notify_all();
    if (quit_) return;
  }
}

}  // namespace zbass
