// Rest and wake of an open SDL output device. A paused SDL device's thread still wakes every
// period to write silence; at rest its lock is held from a thread of our own, so that thread
// waits on the lock instead and costs nothing. Internal to the audio library.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zbass {

class DevicePark {
 public:
  // The device is open and paused; it starts at rest.
  explicit DevicePark(uint32_t dev);
  // Wakes the device's thread (the device stays paused), so the device can be closed.
  ~DevicePark();
  DevicePark(const DevicePark&) = delete;
  DevicePark& operator=(const DevicePark&) = delete;

  // Pauses the device and puts its thread to sleep; returns once it sleeps.
  void Rest();
  // Unpauses the device and lets its thread go: its next period calls the callback.
  void Wake();
  bool Resting();

 private:
  void Run();
  void Want(bool rest);

  const uint32_t dev_;
  std::mutex m_;
  std::condition_variable cv_;
  bool want_ = true, held_ = false, quit_ = false;
  std::thread thread_;
};

}  // namespace zbass
