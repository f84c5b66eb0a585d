/*
 * Implements the shared harness for the engine tests. EventLog replaces the engine's callbacks and
 * records each event as text and each process tick as a TickRecord. WaitFor and Settle pump the Qt
 * event loop, since the engine raises its events there. LocalServer runs an HTTP server on a
 * loopback port in its own thread, with optional delays and holds. EngineTest owns one engine per
 * test in a temporary folder and builds WAV and ffmpeg-encoded fixtures there.
 */
#include "engine_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <cmath>
#include <sstream>

// Assigning each callback replaces whatever was set before; the lambdas capture this, so the log
// is written to for as long as the engine raises events.
void EventLog::Attach(TAudioEngine& engine) {
  auto add = [this](std::string item) {
    // The item is stored before onItem runs, so a hook already sees it in items.
    items.push_back(item);
    if (onItem) onItem(item);
  };
  engine.OnAudioEvent() = [add](int32_t s) { add("event " + std::to_string(s)); };
  engine.OnAudioFinish() = [add](int32_t s) { add("finish " + std::to_string(s)); };
  engine.OnAudioFail() = [add](int32_t s, int32_t code) {
    add("fail " + std::to_string(s) + " " + std::to_string(code));
  };
  // Ticks add no text item; only a summary of the arrays is kept in ticks.
  engine.OnAudioProcess() = [this](int32_t s, float maxPos, float curPos, TFFTData fft,
                                   TWaveData wave) {
    TickRecord t;
    t.state = s;
    t.maxPos = maxPos;
    t.curPos = curPos;
    // Any non-zero value among the first 512 words or entries clears the matching flag.
    for (int i = 0; i < 512; ++i) {
      if (wave[i] != 0) t.waveZero = false;
      if (fft[i] != 0) t.fftZero = false;
    }
    // Wave words 512 through 2048 inclusive (1537 of them) are checked, but only fft entry 512.
    for (int i = 512; i <= 2048; ++i)
      if (wave[i] != 0) t.waveTailZero = false;
    t.fftTailZero = fft[512] == 0;
    ticks.push_back(t);
  };
}

size_t EventLog::Count(const std::string& item) const {
  size_t n = 0;
  // The bool adds 1 for each exact match.
  for (const auto& i : items) n += i == item;
  return n;
}

std::string EventLog::Joined() const {
  std::string s;
  // For example, "[event 1002] [finish 1004] ", used in failure messages.
  for (const auto& i : items) s += "[" + i + "] ";
  return s;
}

bool EventsMatch(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string& w = want[i];
    // A wanted item ending in " *" matches any item that starts with everything before the star.
    // "fail 1006 *" compares the first 10 characters, "fail 1006 ", so "fail 1006 2" matches but
    // "fail 10062" does not.
    if (w.size() > 1 && w.compare(w.size() - 2, 2, " *") == 0) {
      if (got[i].compare(0, w.size() - 1, w, 0, w.size() - 1) != 0) return false;
    } else if (got[i] != w) {
      return false;
    }
  }
  return true;
}

bool WaitFor(const std::function<bool()>& pred, int ms) {
  QElapsedTimer clock;
  clock.start();
  // The predicate is checked before any pumping, so one that already holds returns true at once;
  // each round processes events for up to 10 ms and then sleeps 2 ms.
  while (!pred()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Settle(int ms) {
  // The predicate never holds, so this only pumps events for ms and returns.
  WaitFor([] { return false; }, ms);
}

// ---- local HTTP server ----

LocalServer::LocalServer() {
  // The port is bound before the thread starts, so Url works as soon as the constructor returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // Waits at most about 1 s (500 × 2 ms) for the listener, then goes on either way.
  for (int i = 0; i < 500 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

LocalServer::~LocalServer() {
  // Setting stopping_ first ends handlers waiting in their delay loop within 10 ms, so stop and
  // join can finish.
  stopping_ = true;
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

void LocalServer::Serve(const std::string& path, std::string body, int delayMs,
                        const std::string& type) {
  // The body is held by a shared pointer, so copies of the handler share one string.
  auto content = std::make_shared<std::string>(std::move(body));
  server_.Get(path, [this, path, content, delayMs, type](const httplib::Request&,
                                                          httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A request is counted before it waits, so Hits already shows a request that is still held.
      ++hits_[path];
    }
    // Sleeps in 10 ms steps while within delayMs or held, up to 10000 ms, and stops early on
    // shutdown; delayMs 250 gives 25 steps.
    for (int waited = 0; (waited < delayMs || held_) && !stopping_ && waited < 10000;
         waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.set_content(*content, type.c_str());
  });
}

QString LocalServer::Url(const std::string& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromStdString(path));
}

int LocalServer::Hits(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] inserts a zero for a path never requested, so that path returns 0.
  return hits_[path];
}

// ---- fixtures ----

std::string WavBytes(double seconds, int rate, int channels, double freq) {
  // For example, 0.3 s at 8000 Hz mono gives 2400 frames and 4800 data bytes.
  const uint32_t frames = uint32_t(std::lround(seconds * rate));
  const uint32_t dataBytes = frames * channels * 2;
  std::string out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
  };
  out += "RIFF";
  // The RIFF size counts the 36 header bytes after this field plus the data.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  // A 16-byte fmt chunk: format 1 (PCM), the channels, the rate, the byte rate, the block align
  // and 16 bits per sample.
  u32(16);
  u16(1);
  u16(uint16_t(channels));
  u32(uint32_t(rate));
  u32(uint32_t(rate * channels * 2));
  u16(uint16_t(channels * 2));
  u16(16);
  out += "data";
  u32(dataBytes);
  for (uint32_t f = 0; f < frames; ++f) {
    // A half-scale sine, peaking near 16384; each frame writes the same sample to every channel.
    const double v = 0.5 * std::sin(2 * M_PI * freq * f / rate);
    const int16_t sample = int16_t(std::lround(v * 32767));
    for (int c = 0; c < channels; ++c) u16(uint16_t(sample));
  }
  return out;
}

std::string ReadAll(const QString& path) {
  QFile f(path);
  // Both an unreadable file and an empty one give an empty string.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

void EngineTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  // Each test starts with an empty plug-in folder, so the default engine loads no plug-in.
  QDir().mkpath(Path("plugins"));
  CreateEngine(Path("plugins") + "/");
}

void EngineTest::TearDown() { DestroyEngine(); }

void EngineTest::CreateEngine(const QString& pluginDir) {
  DestroyEngine();
  engine_ = new TAudioEngine(0, pluginDir);
  // The global is expected to be reset by the engine's destructor; DestroyEngine checks this.
  PlayerEngine = engine_;
  // Events from an earlier engine are dropped before the new one is hooked up.
  log_.Clear();
  log_.Attach(*engine_);
}

void EngineTest::DestroyEngine() {
  if (!engine_) return;
  // An open still running is let finish, so no worker outlives its library.
  WaitOpenDone();
  delete engine_;
  engine_ = nullptr;
  EXPECT_EQ(PlayerEngine, nullptr);
  // Notifications still queued for the engine that is gone find none.
  Settle(20);
}

bool EngineTest::WaitForState(int32_t state, int ms) {
  return WaitFor([&] { return engine_->EngineState() == state; }, ms);
}

bool EngineTest::WaitOpenDone(int ms) {
  return WaitFor([&] { return !AudioEngineInspector::Opening(*engine_); }, ms);
}

bool EngineTest::PlayAndWait(const QString& name, int32_t state) {
  engine_->Play(name);
  // When the open times out, this is false; otherwise the state is read right after the open ends.
  return WaitOpenDone() && engine_->EngineState() == state;
}

QString EngineTest::Tone(const QString& name, double seconds, int rate, int channels,
                         double freq) {
  const QString path = Path(name);
  QFile f(path);
  // An empty path comes back when the file cannot be written, and the caller passes it on.
  if (!f.open(QIODevice::WriteOnly)) return {};
  const std::string bytes = WavBytes(seconds, rate, channels, freq);
  f.write(bytes.data(), qint64(bytes.size()));
  return path;
}

QString EngineTest::Encode(const QString& src, const QString& dstName,
                           const QStringList& args) {
  const QString dst = Path(dstName);
  QProcess ffmpeg;
  // -y overwrites, -nostdin keeps ffmpeg from reading input, and errors only are logged; args come
  // after the input, so they apply to the output.
  QStringList all{"-y", "-nostdin", "-loglevel", "error", "-i", src};
  all << args << dst;
  ffmpeg.start("ffmpeg", all);
  // A failure or a 60 s timeout adds a non-fatal failure and returns empty, so the caller's
  // assertion stops the test.
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
    return {};
  }
  return dst;
}
