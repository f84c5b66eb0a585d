// The player's audio engine: device and plug-in set-up, opening a file or URL stream on a
// worker, transport, volume, equaliser, the 50 ms tick and tag reading. Used by the player;
// every operation but GetSongLength, and every event, runs on the user-interface (Qt main)
// thread.
#pragma once
#include <QElapsedTimer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/system/ThreadHelper.h"

class QTimer;

// Gain of each equaliser band in dB, index = band.
using TEqPreset = std::array<int32_t, 10>;
// Words 0 to 511: 2048 bytes of the channel's 16-bit samples; the rest are 0.
using TWaveData = std::array<uint32_t, 2049>;
// Entries 0 to 511: magnitudes of a 1024-sample FFT; entry 512 is 0.
using TFFTData = std::array<float, 513>;

using TAudioPlayEvent = std::function<void(int32_t State)>;
using TAudioFinish = std::function<void(int32_t State)>;
// MaxPos is the length and CurPos the position, both in milliseconds.
using TAudioProcess = std::function<void(int32_t State, float MaxPos, float CurPos,
                                         TFFTData NFFT, TWaveData NWave)>;
using TAudioFail = std::function<void(int32_t State, int32_t ErrCode)>;
// Downloaded data of a network stream, valid during the call only; raised on the library's
// download thread.
using TAudioStreamDown = std::function<void(const void* buffer, uint32_t len, uint32_t user)>;

// Engine states (EngineState).
constexpr int32_t esStopped = 1001;
constexpr int32_t esPlaying = 1002;
constexpr int32_t esPaused = 1003;
constexpr int32_t esFinished = 1004;
constexpr int32_t esOpeningURL = 1005;
constexpr int32_t esOpenFailed = 1006;

// Failure codes of OnAudioFail; any other code is the audio library's error code.
constexpr int32_t efWrongVersion = -1;
constexpr int32_t efInitFailed = -2;
constexpr int32_t efOpenBusy = -3;

// Tags and length of a media file; Longtime is the length as a fraction of a day.
struct TTags {
  QString Title;
  QString Artist;
  QString Album;
  double Longtime = 0;
};

// The lock the opening thread holds for the whole of its open. It lives until the process
// ends, so a worker may still leave it while the program closes; nothing creates or deletes it.
extern std::mutex& StreamLock;

class TStreamCreateURLThread;

class TAudioEngine {
 public:
  // HWND: window handle handed to the device set-up. _PluginPath: the folder of the b_*.so
  // plug-ins, ending in '/'. Events raised while the engine is built reach no handler.
  TAudioEngine(uint32_t HWND, const QString& _PluginPath);
  virtual ~TAudioEngine();
  TAudioEngine(const TAudioEngine&) = delete;
  TAudioEngine& operator=(const TAudioEngine&) = delete;

  // Opens and plays a file path or URL on a worker; refused with OnAudioFail (1004, -3)
  // while an open runs.
  void Play(const QString& FileName);
  void Pause();
  void UnPause();
  // Also asks a running open to give up its URL attempt.
  void Stop();
  float GetSongPos();  // milliseconds, never negative
  void SetSongPos(float SongPos);
  float GetSongLen();  // milliseconds, never negative

  void UpdateEq(const TEqPreset& aEqPreset);
  void SetEqualizer();
  void ResetEqualizer();
  void GetVULevel(int32_t& R, int32_t& L);
  // Tags and length of a file, read through a temporary stream; Channel, state and events
  // are left alone. Uses nothing of the engine's own, so any thread may call it.
  TTags GetSongLength(const QString& FileName);
  virtual QString GetDialogFilter();

  TWaveData GetWaveBuffer();
  TFFTData GetFFTData();
  // Whether anything shows the spectrum: while not, the tick takes neither the spectrum nor
  // the wave and hands zeros on.
  bool SpectrumShown() const { return FSpectrumShown; }
  void SetSpectrumShown(bool shown) { FSpectrumShown = shown; }
  // Spectra taken from a playing channel so far.
  int SpectraTaken() const { return FSpectraTaken; }

  // Properties.
  int32_t EngineState() const { return FPlayerState; }
  void SetEngineState(int32_t v) { WriteEngineState(v); }
  int32_t Bitrate() const { return Fbitrate; }
  QString CurSong() const { return FCurFileName; }
  float Volume() const { return FVolume; }
  void SetVolume(float v) { WriteVolume(v); }
  float SysVolume() const { return FGVolume; }
  void SetSysVolume(float v) { WriteSysVolume(v); }
  QString Exts() const { return FExts; }

  // Events: bind by assignment, e.g. engine->OnAudioEvent() = [](int32_t s) { ... };
  TAudioPlayEvent& OnAudioEvent() { return FOnAudioEvent; }
  TAudioFinish& OnAudioFinish() { return FOnAudioFinish; }
  TAudioProcess& OnAudioProcess() { return FOnAudioProcess; }
  TAudioFail& OnAudioFail() { return FOnAudioFail; }
  // Bind before any network stream is opened: it is read on the library's download thread.
  TAudioStreamDown& OnAudioStreamDown() { return FOnAudioStreamDown; }

  void OnTimer(QTimer* Sender);

  // While something else wakes this thread at a frame's pace (the window's running clock),
  // the 50 ms tick is taken from there when it is due instead of from its own timer, so one
  // wake does both; its own timer runs again, in step, when the frames stop.
  bool TickedByFrames() const { return FTickedByFrames; }
  void SetTickedByFrames(bool on);
  // Called at each such frame: runs the tick when it falls due within slackMs.
  void FrameTick(int slackMs);
  static constexpr int kTickMs = 50;

 private:
  friend struct AudioEngineInspector;
  friend class TStreamCreateURLThread;

  void InitDevice(const QString& _PluginPath);
  // Also runs the tick while the engine is neither stopped nor paused, and only then.
  void WriteEngineState(int32_t v);
  bool TickWanted() const { return FPlayerState != esStopped && FPlayerState != esPaused; }
  // Starts or stops the own timer as the state and the frames ask.
  void UpdateTickTimer();
  void WriteVolume(float v);
  void WriteSysVolume(float v);
  void CreateEqualizer();
  void StreamCreated(TStreamCreateURLThread* Sender);
  void URLAttemptStarted();
  void ChannelEnded(uint32_t chan);

  void RaiseEvent(int32_t State);
  void RaiseFinish(int32_t State);
  void RaiseFail(int32_t State, int32_t ErrCode);

  static void EndSyncProc(uint32_t handle, uint32_t channel, uint32_t data, void* user);
  static void StreamDownloadProc(const void* buffer, uint32_t length, void* user);

  uint32_t Channel = 0;
  uint32_t plug = 0;
  int64_t SongLength = 0;
  QTimer* PTime = nullptr;
  bool FTickedByFrames = false;
  QElapsedTimer FTickClock;
  int64_t FNextTickMs = 0;  // on FTickClock: when the tick taken from frames falls due
  uint32_t AppHWND = 0;
  std::array<uint32_t, 10> EqParam{};
  std::array<int32_t, 10> EQBands{};
  TWaveData NullWave{};
  TFFTData NullFFT{};
  TEqPreset CurPreset{};
  TAudioProcess FOnAudioProcess;
  TAudioFail FOnAudioFail;
  TAudioPlayEvent FOnAudioEvent;
  int32_t FPlayerState = 0;
  QString FCurFileName;
  int32_t Fbitrate = 0;
  float FVolume = 0;
  float FGVolume = 0;
  QString FExts;
  TStreamCreateURLThread* StreamCreate = nullptr;
  bool FSpectrumShown = true;
  int FSpectraTaken = 0;

 public:
  TAudioFinish FOnAudioFinish;
  TAudioStreamDown FOnAudioStreamDown;
};

// The one engine of the program: assign it the engine you create. The library's callbacks
// reach the engine through it.
extern TAudioEngine* PlayerEngine;

// The open of one name: first as a file, then as a network stream. Starts at once and
// deletes itself after its completion handler has run on the user-interface thread.
class TStreamCreateURLThread : public platform::TThread {
 public:
  using TNotify = std::function<void(TStreamCreateURLThread* Sender)>;

  // OnURLAttempt is queued to the user-interface thread when the name is not a file;
  // OnTerminate runs there while the thread waits. Both are bound before the work begins.
  TStreamCreateURLThread(const QString& _SongPath, TNotify OnURLAttempt, TNotify OnTerminate);
  ~TStreamCreateURLThread() override;

  uint32_t Chan() const { return FChan; }
  // The library's error code after the last attempt, read on this thread.
  int32_t ErrCode() const { return FErrCode; }
  // Called on the user-interface thread by an owner that goes away: the handlers are
  // dropped and a stream the open still makes is freed.
  void Detach();

 protected:
  void Execute() override;

 private:
  void Completed();

  std::string FSongPath;  // UTF-8
  uint32_t FChan = 0;
  int32_t FErrCode = 0;
  TNotify FOnURLAttempt;
  TNotify FOnTerminate;
};
