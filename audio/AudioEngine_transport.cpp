// Stream opening on a worker, its completion, the end of a stream, and the transport.
#include <cmath>

#include "audio/AudioEngine.h"
#include "platform/bass/bass.h"

// ---- the opening thread ----

TStreamCreateURLThread::TStreamCreateURLThread(const QString& _SongPath, TNotify OnURLAttempt,
                                               TNotify OnTerminate)
    : FSongPath(_SongPath.toUtf8().toStdString()),
      FOnURLAttempt(std::move(OnURLAttempt)),
      FOnTerminate(std::move(OnTerminate)) {
  Start();
}

TStreamCreateURLThread::~TStreamCreateURLThread() = default;

void TStreamCreateURLThread::Detach() {
  FOnURLAttempt = nullptr;
  FOnTerminate = nullptr;
}

void TStreamCreateURLThread::Execute() {
  {
    std::lock_guard<std::mutex> hold(StreamLock);
    FChan = BASS_StreamCreateFile(0, FSongPath.c_str(), 0, 0, 0);
    FErrCode = BASS_ErrorGetCode();
    if (FChan == 0) {
      // The handlers live on the user-interface thread and are read there only; this
      // object lives at least until its completion, which comes after this call.
      platform::Queue([this] {
        if (TNotify h = FOnURLAttempt) h(this);
      });
      FChan = BASS_StreamCreateURL(FSongPath.c_str(), 0, 0, &TAudioEngine::StreamDownloadProc,
                                   nullptr);
      FErrCode = BASS_ErrorGetCode();
      if (Terminated()) {
        BASS_StreamFree(FChan);
        FChan = 0;
      }
    }
  }
  platform::Synchronize([this] { Completed(); });
}

void TStreamCreateURLThread::Completed() {
  if (TNotify h = FOnTerminate) {
    h(this);
  } else if (FChan != 0) {
    BASS_StreamFree(FChan);  // nobody is left to play it
    FChan = 0;
  }
}

// ---- library callbacks ----

void TAudioEngine::EndSyncProc(uint32_t /*handle*/, uint32_t channel, uint32_t /*data*/,
                               void* /*user*/) {
  platform::Queue([channel] {
    if (PlayerEngine) PlayerEngine->ChannelEnded(channel);
  });
}

void TAudioEngine::StreamDownloadProc(const void* buffer, uint32_t length, void* user) {
  TAudioEngine* engine = PlayerEngine;
  if (!engine || !engine->FOnAudioStreamDown) return;
  try {
    engine->FOnAudioStreamDown(buffer, length, uint32_t(uintptr_t(user)));
  } catch (...) {
    // A handler's failure must not reach the library's download thread.
  }
}

// ---- opening ----

void TAudioEngine::Play(const QString& FileName) {
  if (StreamCreate) {
    RaiseFail(esFinished, efOpenBusy);
    return;
  }
  FCurFileName = FileName;
  BASS_StreamFree(Channel);
  StreamCreate = new TStreamCreateURLThread(
      FileName, [this](TStreamCreateURLThread*) { URLAttemptStarted(); },
      [this](TStreamCreateURLThread* Sender) { StreamCreated(Sender); });
}

void TAudioEngine::URLAttemptStarted() {
  WriteEngineState(esOpeningURL);
  RaiseEvent(esOpeningURL);
}

void TAudioEngine::StreamCreated(TStreamCreateURLThread* Sender) {
  // The open counts as running until its events have returned, also when one throws.
  struct Done {
    TStreamCreateURLThread*& open;
    ~Done() { open = nullptr; }
  } done{StreamCreate};

  Channel = Sender->Chan();
  if (Channel == 0) {
    WriteEngineState(esOpenFailed);
    RaiseFinish(esOpenFailed);
    RaiseFail(esOpenFailed, Sender->ErrCode());
    return;
  }
  const QWORD fileLength = BASS_StreamGetFilePosition(Channel, BASS_FILEPOS_END);
  // A length the library does not know (a live stream) counts as 0, not as 2^64 - 1 bytes.
  const QWORD length = BASS_ChannelGetLength(Channel, BASS_POS_BYTE);
  SongLength = length == QWORD(-1) ? 0 : int64_t(length);
  const float seconds = float(BASS_ChannelBytes2Seconds(Channel, QWORD(SongLength)));
  if ((fileLength & 0xFFFFFFFFu) != 0xFFFFFFFFu && seconds != 0)
    Fbitrate = int32_t(std::nearbyint(double(fileLength) / (125.0 * seconds) + 0.5));
  CreateEqualizer();
  SetEqualizer();
  BASS_ChannelSetAttribute(Channel, BASS_ATTRIB_VOL, FVolume);
  BASS_ChannelPlay(Channel, 0);
  BASS_ChannelSetSync(Channel, BASS_SYNC_END, 0, &TAudioEngine::EndSyncProc, nullptr);
  WriteEngineState(esPlaying);
  RaiseEvent(esPlaying);
}

void TAudioEngine::ChannelEnded(uint32_t chan) {
  if (chan != Channel || StreamCreate) return;
  WriteEngineState(esFinished);
  RaiseFinish(esFinished);
}

// ---- transport ----

void TAudioEngine::Pause() {
  BASS_ChannelPause(Channel);
  WriteEngineState(esPaused);
  RaiseEvent(esPaused);
}

void TAudioEngine::UnPause() {
  BASS_ChannelPlay(Channel, 0);
  WriteEngineState(esPlaying);
  RaiseEvent(esPlaying);
}

void TAudioEngine::Stop() {
  if (StreamCreate) StreamCreate->Terminate();
  BASS_ChannelStop(Channel);
  WriteEngineState(esStopped);
  RaiseEvent(esStopped);
}

// Positions use all 64 bits, so songs longer than 2^32 bytes keep their position.
float TAudioEngine::GetSongPos() {
  const QWORD position = BASS_ChannelGetPosition(Channel, BASS_POS_BYTE);
  if (position == QWORD(-1)) return 0;
  const float seconds = float(BASS_ChannelBytes2Seconds(Channel, position));
  const float ms = 1000 * seconds;
  return ms < 0 ? 0 : ms;
}

float TAudioEngine::GetSongLen() {
  const float seconds = float(BASS_ChannelBytes2Seconds(Channel, QWORD(SongLength)));
  const float ms = 1000 * seconds;
  return ms < 0 ? 0 : ms;
}

void TAudioEngine::SetSongPos(float SongPos) {
  BASS_ChannelSetPosition(Channel, BASS_ChannelSeconds2Bytes(Channel, SongPos / 1000), 0);
  // A paused engine has no tick: the new position is reported at once.
  if (EngineState() == esPaused) OnTimer(PTime);
}

void TAudioEngine::WriteVolume(float v) {
  FVolume = v;
  BASS_ChannelSetAttribute(Channel, BASS_ATTRIB_VOL, v);
}

void TAudioEngine::WriteSysVolume(float v) {
  FGVolume = v;
  BASS_SetVolume(v);
}
