// Playback control: the current row, play, pause, next song, modes, engine events, retry.
// Engine calls may raise engine events before they return, so every handler here also runs
// nested inside another; rows are looked up again after each engine call and a missing row
// is skipped, never played.
#include "player/quavelMain.h"

#include "online/common.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "player/TPlayAgain.h"

namespace {

int32_t Current() { return CurConfig ? CurConfig->now_psi : -1; }

// Whether the engine still holds the song it was given (its end or a stop lets it go).
bool SongHeld() {
  if (!PlayerEngine) return false;
  const int32_t s = PlayerEngine->EngineState();
  return s == esPlaying || s == esPaused || s == esOpeningURL;
}

}  // namespace

// A song start: the disc spins, the engine opens the song; the report "1" goes out once it
// plays (a refused or failed open drops it).
void TunitMain::StartRow(const QString& title, const QString& singer, const QString& path) {
  FloatAnimation2->Start();
  if (!PlayerEngine) return;
  FStartReport.emplace(title, singer);
  PlayerEngine->Play(path);
}

// The window's repaint: what changed shows at once; with nothing new nothing is painted.
void TunitMain::RepaintNow() {
  if (mainBs && isVisible() && mainBs->UpdatePending()) mainBs->repaint();
}

void TunitMain::SetMode(PlayMode mode, const QString& hint, TPicture picture) {
  RectangleCircle->SetVisible(false);
  if (CurConfig) CurConfig->circle = Stored(mode);
  btnCircle->SetHint(hint);
  btnCircle->SetBitmap(Picture(picture));
}

QImage TunitMain::ClearedMark() const {
  // A fully transparent picture the size of the mark (one shared picture).
  static const QImage usual = [] {
    QImage i(25, 35, QImage::Format_ARGB32);
    i.fill(Qt::transparent);
    return i;
  }();
  const QImage mark = Picture(TPicture::PlayingMark);
  if (mark.isNull() || mark.size() == usual.size()) return usual;
  QImage i(mark.size(), QImage::Format_ARGB32);
  i.fill(Qt::transparent);
  return i;
}

void TunitMain::MarkPlayingRow(int32_t old, int32_t new_) {
  if (TPlaySong* song = Song(old)) {
    if (song->mark != TPlaySong::Mark::None) song->mark = TPlaySong::Mark::Cleared;
    song->markTag = false;
    song->back = vcNull;
    SongChanged(old);
  }
  TPlaySong* song = Song(new_);
  if (!song) return;
  song->mark = TPlaySong::Mark::Playing;
  song->back = 0xFF808080;
  if (old == new_ && musicProgress->Value() != 0) song->markTag = true;
  SongChanged(new_);
}

void TunitMain::PlayCurrent() {
  const TPlaySong* song = Song(Current());
  if (!song) {
    RepaintNow();
    return;
  }
  musicListBox->SetItemIndex(Current());
  const QString title = song->ShownTitle();
  const QString singer = song->ShownSinger();
  const QString path = song->PathOrUrl();
  vxtxtSinger->SetText(singer);
  vxtxtSongName->SetText(title);
  const bool playing = song->markTag && SongHeld();
  if (!playing || (RowCount() == 1 && musicProgress->Value() == 0))
    StartRow(title, singer, path);
  RepaintNow();
}

void TunitMain::btnNextClick(TvxObject* Sender) {
  if (Sender) CancelRetry();  // a click, not the end of a song or the retry
  if (RowCount() >= 1) PlayNext();
}

void TunitMain::PlayNext() {
  const int32_t count = RowCount();
  if (count < 1 || !CurConfig) return;
  const int32_t old = CurConfig->now_psi;
  bool chosen = true;
  switch (PlayModeOf(CurConfig->circle).value_or(PlayMode{})) {
    case PlayMode::ListLoop:
    case PlayMode::SingleLoop:
      // An index outside the list (which callers avoid) starts again at the top.
      CurConfig->now_psi = old >= 0 && old < count - 1 ? old + 1 : 0;
      break;
    case PlayMode::Random: {
      std::uniform_int_distribution<int32_t> pick(0, count - 1);
      int32_t next = pick(Random);
      while (count != 1 && next == old) next = pick(Random);
      CurConfig->now_psi = next;
      break;
    }
    default:
      chosen = false;
      break;
  }
  if (chosen) MarkPlayingRow(old, CurConfig->now_psi);
  const TPlaySong* song = Song(Current());
  const QString title = song ? song->ShownTitle() : QString();
  const QString singer = song ? song->ShownSinger() : QString();
  if (chosen && song && PlayerEngine) {
    FStartReport.emplace(title, singer);
    PlayerEngine->Play(song->PathOrUrl());
  }
  FloatAnimation2->Start();
  // The song is looked up again: the engine's events may have changed the list.
  if (const TPlaySong* shown = Song(Current())) {
    vxtxtSinger->SetText(shown->ShownSinger());
    vxtxtSongName->SetText(shown->ShownTitle());
  }
  RepaintNow();
}

void TunitMain::btnPlayClick(TvxObject*) {
  if (RowCount() == 0 || !PlayerEngine) return;
  CancelRetry();
  switch (PlayerEngine->EngineState()) {
    case esStopped:
      PlayCurrent();
      break;
    case esPlaying:
      PlayerEngine->Pause();
      FloatAnimation2->StopAtCurrent();
      break;
    case esPaused:
      PlayerEngine->UnPause();
      FloatAnimation2->Start();
      break;
    default:
      break;
  }
}

void TunitMain::btnOrderClick(TvxObject*) {
  SetMode(PlayMode::ListLoop, QStringLiteral("列表循环"), TPicture::ListLoop);
}
void TunitMain::btnRandomClick(TvxObject*) {
  SetMode(PlayMode::Random, QStringLiteral("随机播放"), TPicture::Random);
}
void TunitMain::btnSingleClick(TvxObject*) {
  SetMode(PlayMode::SingleLoop, QStringLiteral("单曲循环"), TPicture::SingleLoop);
}

void TunitMain::AudioEvent(int32_t) {
  if (Song(Current())) musicListBox->SetItemIndex(Current());
  if (PlayerEngine) {
    switch (PlayerEngine->EngineState()) {
      case esStopped:
        FStartReport.reset();
        [[fallthrough]];
      case esPaused:
        btnPlay->SetBitmap(Picture(TPicture::Play));
        PSTATUS = PlayButtonState::Play;
        break;
      case esPlaying:
        btnPlay->SetBitmap(Picture(TPicture::Pause));
        PSTATUS = PlayButtonState::Pause;
        if (FStartReport) {
          new TSendLSStatus(FStartReport->first, FStartReport->second,
                            QString::fromLatin1(psStarted));
          FStartReport.reset();
        }
        break;
      default:
        break;
    }
    // The band over the progress runs only while a song plays: paused, nothing is painted.
    musicProgress->SetAnimated(PlayerEngine->EngineState() == esPlaying);
  }
  if (TaskbarOn()) initTaskbar();
}

void TunitMain::AudioFinish(int32_t State) {
  // A failed open: the failure raised next arms the retry, which moves on once.
  if (State == esOpenFailed) {
    FStartReport.reset();
    return;
  }
  // A pick's page switch runs: the picked row starts when it ends.
  if (FPicking > 0) return;
  if (CurConfig && CurConfig->circle == Stored(PlayMode::SingleLoop)) {
    if (const TPlaySong* song = Song(CurConfig->now_psi); song && PlayerEngine)
      PlayerEngine->Play(song->PathOrUrl());
    return;
  }
  btnNextClick(nullptr);
}

void TunitMain::AudioFail(int32_t, int32_t) {
  FStartReport.reset();
  if (playAgainPending) return;
  // Set first: Stop raises an event, and failures raised meanwhile are dropped.
  playAgainPending = true;
  if (PlayerEngine) PlayerEngine->Stop();
  new TPlayAgain(this, playAgainSerial);
}

void TunitMain::CancelRetry() {
  if (!playAgainPending) return;
  playAgainPending = false;
  ++playAgainSerial;
}

void TunitMain::PlayAgain(uint32_t serial) {
  if (!playAgainPending || serial != playAgainSerial) return;  // a choice came since
  // The flag clears also when the next-song call throws.
  struct Clear {
    TunitMain* w;
    ~Clear() {
      w->playAgainPending = false;
      ++w->playAgainSerial;
    }
  } clear{this};
  btnNextClick(nullptr);
}
