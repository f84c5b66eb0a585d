// Shared parts of the engine tests: a real engine on the Qt event loop, the events it
// raised, generated audio files, and a local HTTP server that streams them.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"

// Reads the engine's private fields; declared a friend by TAudioEngine.
struct AudioEngineInspector {
  static uint32_t Channel(const TAudioEngine& e) { return e.Channel; }
  static bool Opening(const TAudioEngine& e) { return e.StreamCreate != nullptr; }
  static std::array<uint32_t, 10> EqParam(const TAudioEngine& e) { return e.EqParam; }
  static uint32_t Plug(const TAudioEngine& e) { return e.plug; }
  static TEqPreset CurPreset(const TAudioEngine& e) { return e.CurPreset; }
};

struct TickRecord {
  int32_t state = 0;
  float maxPos = 0;
  float curPos = 0;
  bool waveZero = true;  // words 0 to 511
  bool fftZero = true;   // entries 0 to 511
  bool waveTailZero = true;  // words 512 to 2048
  bool fftTailZero = true;   // entry 512
};

// Everything the engine raised, in order: "event 1002", "finish 1006", "fail 1006 2".
struct EventLog {
  std::vector<std::string> items;
  std::vector<TickRecord> ticks;
  // Called after an item is recorded, from inside the engine's event.
  std::function<void(const std::string&)> onItem;

  void Attach(TAudioEngine& engine);
  void Clear() { items.clear(); ticks.clear(); }
  size_t Count(const std::string& item) const;
  std::string Joined() const;
};

// "fail 1006 *" matches any code.
bool EventsMatch(const std::vector<std::string>& got, const std::vector<std::string>& want);

// Processes events until pred holds or ms pass; true when it holds.
bool WaitFor(const std::function<bool()>& pred, int ms);
// Processes events for ms.
void Settle(int ms);

class LocalServer {
 public:
  LocalServer();
  ~LocalServer();
  // Serves body at path after waiting delayMs (cut short when the server stops).
  void Serve(const std::string& path, std::string body, int delayMs = 0,
             const std::string& type = "audio/wav");
  // While held, requests wait before they are answered (10 s at most), so a test decides
  // when an open's network attempt may end.
  void Hold(bool on) { held_ = on; }
  QString Url(const std::string& path) const;
  int Hits(const std::string& path);

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> held_{false};
  std::mutex mutex_;
  std::map<std::string, int> hits_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the engine by a new one over the given plug-in folder (ending in '/').
  void CreateEngine(const QString& pluginDir);
  void DestroyEngine();

  bool WaitForState(int32_t state, int ms = 8000);
  bool WaitOpenDone(int ms = 10000);
  // Plays name and waits for the open to end; true when it ends in state.
  bool PlayAndWait(const QString& name, int32_t state);

  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A 16-bit PCM sine tone written as WAV.
  QString Tone(const QString& name, double seconds, int rate = 8000, int channels = 1,
               double freq = 440);
  // Runs ffmpeg on src with args; the output goes to dstName in the test folder.
  QString Encode(const QString& src, const QString& dstName, const QStringList& args);

  QTemporaryDir dir_;
  TAudioEngine* engine_ = nullptr;
  EventLog log_;
};

std::string WavBytes(double seconds, int rate, int channels, double freq);
std::string ReadAll(const QString& path);
