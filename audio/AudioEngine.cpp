// Creation, device and plug-in set-up, the tick and its snapshots.
#include "audio/AudioEngine.h"

#include <QDir>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "platform/bass/bass.h"

std::mutex& StreamLock = *new std::mutex;  // never destroyed: a worker may hold it at exit
TAudioEngine* PlayerEngine = nullptr;

namespace {

const char16_t kBaseFilter[] =
    u"所有音乐|*.mp1;*.mp2;*.mp3;*.wav;*.ogg;*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm;*.aif";

}  // namespace

TAudioEngine::TAudioEngine(uint32_t HWND, const QString& _PluginPath) {
  AppHWND = HWND;
  EQBands = {80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};
  EqParam.fill(0);
  NullWave.fill(0);
  NullFFT.fill(0);
  FPlayerState = esStopped;
  InitDevice(_PluginPath);
  FTickClock.start();
  PTime = new QTimer();
  PTime->setInterval(kTickMs);
  QObject::connect(PTime, &QTimer::timeout, [this] {
    // A start in step with the frames that ran before comes once; then the usual pace.
    if (PTime->interval() != kTickMs) PTime->setInterval(kTickMs);
    platform::RunGuarded([this] { OnTimer(PTime); });
  });
}

void TAudioEngine::WriteEngineState(int32_t v) {
  const bool was = TickWanted();
  FPlayerState = v;
  if (!was && TickWanted()) FNextTickMs = FTickClock.elapsed() + kTickMs;
  UpdateTickTimer();
}

void TAudioEngine::UpdateTickTimer() {
  // A stopped or paused engine has nothing new to report: its tick would only wake the
  // thread. The timer belongs to the thread that made the engine, where every start of a
  // song runs.
  if (!PTime || QThread::currentThread() != PTime->thread()) return;
  if (!TickWanted() || FTickedByFrames)
    PTime->stop();
  else if (!PTime->isActive())
    PTime->start(kTickMs);
}

void TAudioEngine::SetTickedByFrames(bool on) {
  if (on == FTickedByFrames || !PTime || QThread::currentThread() != PTime->thread()) return;
  FTickedByFrames = on;
  const int64_t now = FTickClock.elapsed();
  if (on) {
    FNextTickMs = now + (PTime->isActive() ? PTime->remainingTime() : kTickMs);
    PTime->stop();
  } else if (TickWanted()) {
    // The next tick keeps its time: no tick is lost or doubled at the change.
    PTime->start(int(std::clamp<int64_t>(FNextTickMs - now, 0, kTickMs)));
  }
}

void TAudioEngine::FrameTick(int slackMs) {
  if (!FTickedByFrames || !TickWanted()) return;
  const int64_t now = FTickClock.elapsed();
  if (now + slackMs < FNextTickMs) return;
  FNextTickMs += kTickMs;
  // After a stall the ticks start afresh instead of catching up.
  if (FNextTickMs + slackMs <= now) FNextTickMs = now + kTickMs;
  OnTimer(PTime);
}

TAudioEngine::~TAudioEngine() {
  delete PTime;
  PTime = nullptr;
  Stop();
  // A running open must not report to an engine that is gone.
  if (StreamCreate) StreamCreate->Detach();
  StreamCreate = nullptr;
  BASS_PluginFree(plug);
  // Every plug-in, not only the latest, so a later engine can load them again.
  BASS_PluginFree(0);
  BASS_Stop();
  BASS_Free();
  if (PlayerEngine == this) PlayerEngine = nullptr;
}

void TAudioEngine::InitDevice(const QString& _PluginPath) {
  if ((BASS_GetVersion() >> 16) != BASSVERSION) {
    RaiseFail(esFinished, efWrongVersion);
    return;
  }
  if (!BASS_Init(-1, 44100, 0, reinterpret_cast<void*>(uintptr_t(AppHWND)), nullptr)) {
    RaiseFail(FPlayerState, efInitFailed);
    return;
  }
  FExts = QString::fromUtf16(kBaseFilter);

  // The full path is handed over: the dynamic loader does not look in the plug-in folder.
  const QDir dir(_PluginPath.isEmpty() ? QStringLiteral(".") : _PluginPath);
  const QStringList names = dir.entryList({QStringLiteral("b_*.so")},
                                          QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    plug = BASS_PluginLoad(reinterpret_cast<const char*>(path.utf16()), BASS_UNICODE);
    if (plug == 0) continue;
    const BASS_PLUGININFO* info = BASS_PluginGetInfo(plug);
    if (!info || !info->formats) continue;
    for (DWORD i = 0; i < info->formatc; ++i) {
      const char* exts = info->formats[i].exts;
      FExts += QLatin1Char(';') + QString::fromUtf8(exts ? exts : "");
    }
  }

  BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
  BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
  BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 2000);
  BASS_Start();
}

void TAudioEngine::OnTimer(QTimer* /*Sender*/) {
  if (!FOnAudioProcess || EngineState() == esStopped) return;
  const float MaxPos = GetSongLen();
  const float CurPos = GetSongPos();
  const TWaveData wave = FSpectrumShown ? GetWaveBuffer() : NullWave;
  const TFFTData fft = FSpectrumShown ? GetFFTData() : NullFFT;
  FOnAudioProcess(EngineState(), MaxPos, CurPos, fft, wave);
}

TWaveData TAudioEngine::GetWaveBuffer() {
  if (EngineState() != esPlaying) return NullWave;
  TWaveData data = NullWave;
  BASS_ChannelGetData(Channel, data.data(), 2048);
  return data;
}

TFFTData TAudioEngine::GetFFTData() {
  if (EngineState() != esPlaying) return NullFFT;
  TFFTData data = NullFFT;
  BASS_ChannelGetData(Channel, data.data(), BASS_DATA_FFT1024);
  ++FSpectraTaken;
  return data;
}

// Handlers are called through a copy, so one may rebind its own event.
void TAudioEngine::RaiseEvent(int32_t State) {
  if (TAudioPlayEvent h = FOnAudioEvent) h(State);
}

void TAudioEngine::RaiseFinish(int32_t State) {
  if (TAudioFinish h = FOnAudioFinish) h(State);
}

void TAudioEngine::RaiseFail(int32_t State, int32_t ErrCode) {
  if (TAudioFail h = FOnAudioFail) h(State, ErrCode);
}
