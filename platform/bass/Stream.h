// One stream of the audio library: its source, the thread that decodes it ahead into a
// buffer, transport state, position, effects, syncs and the latest output kept for data
// and level queries. Internal to the audio library.
#pragma once
#include "platform/bass/Dsp.h"
#include "platform/bass/Source.h"
#include "platform/bass/bass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SwrContext;

namespace zbass {

struct FxEntry {
  DWORD handle;
  int priority;
  BASS_DX8_PARAMEQ params;
  PeakingBand band;
};

struct SyncEntry {
  DWORD handle;
  DWORD type;
  SYNCPROC proc;
  void* user;
};

class Stream : public std::enable_shared_from_this<Stream> {
 public:
  Stream(DWORD handle, std::unique_ptr<Source> src, DWORD flags, bool net, std::string path);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  DWORD handle() const { return handle_; }
  bool decodeOnly() const { return (flags_ & BASS_STREAM_DECODE) != 0; }
  bool isNet() const { return net_; }
  const std::string& path() const { return path_; }
  int rate() const { return rate_; }
  int chans() const { return chans_; }

  // Ends the decoding thread; the stream does nothing afterwards. Any thread.
  void shutdown();

  // Transport; each returns a library error code (0 on success).
  int play(bool restart);
  int pause();
  int stop();
  DWORD active();
  int64_t lengthBytes() const;  // -1 when unknown
  QWORD positionBytes();
  int setPosition(QWORD bytes);
  QWORD filePosition(DWORD mode);
  void setVolume(float v);
  float volume();
  void setPrebuffer(int percent);

  // Effects; handles are made by the caller.
  void addFx(DWORD fx, int priority);
  bool removeFx(DWORD fx);
  int setFx(DWORD fx, const BASS_DX8_PARAMEQ& p);
  bool getFx(DWORD fx, BASS_DX8_PARAMEQ* p);
  std::vector<DWORD> fxHandles();

  void addSync(const SyncEntry& s);
  bool removeSync(DWORD sync);
  std::vector<SyncEntry> endSyncs();  // takes one-time syncs out

  // Latest output (or, for decode channels, the next data). Returns bytes written, or -1
  // with *err set.
  DWORD getData(void* buffer, DWORD length, int* err);
  DWORD level(int* err);

  // Device side. Adds up to frames stereo frames at devRate into acc; true once, when
  // the stream has given its last sample.
  bool mix(float* acc, int frames, int devRate);
  // The device has played the last sample: true when the stream ends with it (it was not
  // restarted or moved meanwhile).
  bool markEnded();
  bool playing();

 private:
  void decodeLoop();
  void startThread();
  int bufferedFrames() const { return int((ring_.size() - ringPos_) / chans_); }
  // Less than half of the ring is left: the decoder fills it again.
  bool needsDecoding() const { return !eof_ && bufferedFrames() < std::max(1, ringCap_ / 2); }
  void takeFrames(int n);  // ring -> work_ (float), effects, volume, history
  void process(float* data, int frames);
  void remember(const float* data, int frames);
  void latest(int16_t* out, int frames);  // latest frames of history, zero-filled ahead
  int readDecoded(int16_t* out, int frames, int* err);

  const DWORD handle_;
  std::unique_ptr<Source> src_;
  const DWORD flags_;
  const bool net_;
  const std::string path_;
  int rate_, chans_;

  std::mutex decM_;        // the source; taken before m_
  std::mutex m_;     // everything below
  std::condition_variable cv_;
  std::thread thread_;
  std::atomic<std::thread::id> decoderId_{};
  bool threadStarted_ = false;
  bool abort_ = false;
  uint64_t gen_ = 0;  // bumped by each seek
  std::vector<int16_t> ring_;
  size_t ringPos_ = 0;
  int ringCap_;  // frames decoded ahead
  bool eof_ = false;
  int64_t posFrames_ = 0;

  enum State { Stopped, Playing, Paused } state_ = Stopped;
  bool ended_ = false;
  bool drained_ = false;
  bool prebuffered_ = false;
  int prebufPercent_ = 0;
  float volume_ = 1.0f;
  std::vector<FxEntry> fx_;
  std::vector<SyncEntry> syncs_;

  std::vector<float> work_;
  std::vector<int16_t> hist_;
  size_t histPos_ = 0;  // next frame written
  size_t histCount_ = 0;

  SwrContext* swr_ = nullptr;
  int swrRate_ = 0;
  std::vector<float> rsOut_;
  bool rsFlushed_ = false;
  std::vector<int16_t> decodeBuf_;
};

}  // namespace zbass
