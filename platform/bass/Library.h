// Global state of the audio library: the output device and its mixer, the handle tables of
// streams, effects and syncs, the settings, the sync thread, loaded plug-ins and the error
// code of each thread. Internal to the audio library.
#pragma once
#include "platform/bass/DevicePark.h"
#include "platform/bass/Stream.h"
#include "platform/bass/bass.h"
#include "platform/bass/bass_plugin.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zbass {

// The calling thread's error code.
void SetError(int code);
int GetError();

// UTF-16 (char16_t, 0-terminated) to UTF-8.
std::string Utf16ToUtf8(const char16_t* s);

struct PluginLib {
  DWORD handle = 0;
  void* dl = nullptr;
  const BASSPLUGIN_ENTRY* entry = nullptr;
  ~PluginLib();
};

class Library {
 public:
  static Library& get();

  // Device.
  int init(int device, DWORD freq);
  int free();
  int start();
  int stop();
  bool inited() const { return inited_.load(); }
  // True while output runs (BASS_Start), on a real device.
  bool outputRunning();
  int deviceRate() const { return devRate_; }
  // True while the device is open and its callback runs: output started and a channel on
  // it. For tests.
  bool deviceRunning();
  std::atomic<float> masterVolume{1.0f};

  // Settings.
  std::atomic<DWORD> netTimeout{5000};
  std::atomic<DWORD> netPrebuf{75};
  std::atomic<DWORD> netPlaylist{0};

  DWORD newHandle() { return nextHandle_++; }
  DWORD add(std::shared_ptr<Stream> s);
  std::shared_ptr<Stream> find(DWORD handle);
  // Removes and shuts a stream down; false when the handle is not a stream.
  bool remove(DWORD handle);
  void addFxOwner(DWORD fx, DWORD stream);
  std::shared_ptr<Stream> fxOwner(DWORD fx);
  void dropFx(DWORD fx);
  void addSyncOwner(DWORD sync, DWORD stream);
  void dropSync(DWORD sync);

  // Puts a stream on the device (it is mixed while it plays) and lets the device run.
  void attach(const std::shared_ptr<Stream>& s);

  // Plug-ins.
  DWORD loadPlugin(const std::string& file, int* err);
  bool freePlugin(DWORD handle);
  const BASS_PLUGININFO* pluginInfo(DWORD handle);
  std::vector<std::shared_ptr<PluginLib>> plugins();

 private:
  Library() = default;
  static void audioCallback(void* self, uint8_t* out, int len);
  void mixInto(int16_t* out, int frames);
  void syncLoop(uint64_t gen);
  void queueEnd(const std::shared_ptr<Stream>& s);
  void pauseIfIdle();

  std::mutex lock_;  // tables and device state
  std::atomic<bool> inited_{false};  // also read without the lock by opening threads
  bool started_ = false;
  uint32_t dev_ = 0;
  std::unique_ptr<DevicePark> park_;  // with dev_: its rest and wake
  // The device rests (paused, its thread asleep) while nothing is on it: started_ && !devPaused_ means it runs.
  bool devPaused_ = true;
  int devRate_ = 44100;
  std::atomic<DWORD> nextHandle_{1};
  std::map<DWORD, std::shared_ptr<Stream>> streams_;
  std::map<DWORD, DWORD> fxOwner_;
  std::map<DWORD, DWORD> syncOwner_;
  std::vector<std::shared_ptr<PluginLib>> plugins_;

  std::mutex mixLock_;  // the playing list, held by the device callback
  std::vector<std::shared_ptr<Stream>> playing_;
  std::vector<std::pair<std::shared_ptr<Stream>, uint64_t>> draining_;
  uint64_t callbacks_ = 0;
  bool idleAsked_ = false;  // the sync thread has been asked to pause the idle device
  std::vector<float> acc_;

  std::mutex syncLock_;
  std::condition_variable syncCv_;
  std::deque<std::weak_ptr<Stream>> syncQueue_;
  bool idle_ = false;  // the device found nothing to mix
  std::thread syncThread_;
  uint64_t syncGen_ = 0;  // each device's sync thread runs while this is unchanged
};

}  // namespace zbass
