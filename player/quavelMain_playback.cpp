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

constexpr int32_t lmListLoop = 1001;
constexpr int32_t lmRandom = 1002;
constexpr int32_t lmSingleLoop = 1003;

TvxImage* PlayState(TvxListBoxItem* row) {
  return row ? row->FindBinding<TvxImage>(QStringLiteral("playState")) : nullptr;
}

TvxShape* BackColor(TvxListBoxItem* row) {
  return row ? row->FindBinding<TvxShape>(QStringLiteral("backcolor")) : nullptr;
}

// A fully transparent picture of the same size (one shared picture for the usual size).
QImage Cleared(const QImage& picture) {
  if (picture.isNull()) return picture;
  static const QImage usual = [] {
    QImage i(25, 35, QImage::Format_ARGB32);
    i.fill(Qt::transparent);
    return i;
  }();
  if (picture.size() == usual.size()) return usual;
  QImage i(picture.size(), QImage::Format_ARGB32);
  i.fill(Qt::transparent);
  return i;
}

int32_t Current() { return CurConfig ? CurConfig->now_psi : -1; }

// A song start: the disc spins, the engine opens the song; the report "1" goes out once it
// plays (a refused or failed open drops it).
void StartRow(TunitMain& w, const QString& title, const QString& singer, const QString& path) {
  w.FloatAnimation2->Start();
  if (!PlayerEngine) return;
  w.FStartReport.emplace(title, singer);
  PlayerEngine->Play(path);
}

// Whether the engine still holds the song it was given (its end or a stop lets it go).
bool SongHeld() {
  if (!PlayerEngine) return false;
  const int32_t s = PlayerEngine->EngineState();
  return s == esPlaying || s == esPaused || s == esOpeningURL;
}

// The window's repaint: what changed shows at once; with nothing new nothing is painted.
void RepaintNow(TunitMain& w) {
  if (w.mainBs && w.isVisible() && w.mainBs->UpdatePending()) w.mainBs->repaint();
}

void SetMode(TunitMain& w, int32_t circle, const QString& hint, int picture) {
  w.RectangleCircle->SetVisible(false);
  if (CurConfig) CurConfig->circle = circle;
  w.btnCircle->SetHint(hint);
  w.btnCircle->SetBitmap(w.bmplist1.Bitmap(picture));
}

}  // namespace

void TunitMain::MarkPlayingRow(int32_t old, int32_t new_) {
  if (TvxListBoxItem* row = Row(old)) {
    if (TvxImage* state = PlayState(row)) {
      state->SetBitmap(Cleared(state->Bitmap()));
      state->SetTag(0);
    }
    if (TvxShape* back = BackColor(row)) back->Fill().SetColor(vcNull);
  }
  TvxListBoxItem* row = Row(new_);
  if (!row) return;
  TvxImage* state = PlayState(row);
  if (state) state->SetBitmap(bmplist1.Bitmap(19));
  if (TvxShape* back = BackColor(row)) back->Fill().SetColor(0xFF808080);
  if (old == new_ && musicProgress->Value() != 0 && state) state->SetTag(1);
}

void TunitMain::PlayCurrent() {
  TvxListBoxItem* row = Row(Current());
  if (!row) {
    RepaintNow(*this);
    return;
  }
  row->SetIsSelected(true);
  const QString title = row->Binding(QStringLiteral("title"));
  const QString singer = row->Binding(QStringLiteral("songer"));
  const QString path = row->TagString();
  vxtxtSinger->SetText(singer);
  vxtxtSongName->SetText(title);
  const TvxImage* state = PlayState(row);
  const bool playing = state && state->Tag() != 0 && SongHeld();
  if (!playing || (RowCount() == 1 && musicProgress->Value() == 0))
    StartRow(*this, title, singer, path);
  RepaintNow(*this);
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
  switch (CurConfig->circle) {
    case lmListLoop:
    case lmSingleLoop:
      // An index outside the list (which callers avoid) starts again at the top.
      CurConfig->now_psi = old >= 0 && old < count - 1 ? old + 1 : 0;
      break;
    case lmRandom: {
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
  TvxListBoxItem* row = Row(Current());
  const QString title = row ? row->Binding(QStringLiteral("title")) : QString();
  const QString singer = row ? row->Binding(QStringLiteral("songer")) : QString();
  if (chosen && row && PlayerEngine) {
    FStartReport.emplace(title, singer);
    PlayerEngine->Play(row->TagString());
  }
  FloatAnimation2->Start();
  // The row is looked up again: the engine's events may have changed the list.
  if (TvxListBoxItem* shown = Row(Current())) {
    vxtxtSinger->SetText(shown->Binding(QStringLiteral("songer")));
    vxtxtSongName->SetText(shown->Binding(QStringLiteral("title")));
  }
  RepaintNow(*this);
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
  SetMode(*this, lmListLoop, QStringLiteral("列表循环"), 5);
}
void TunitMain::btnRandomClick(TvxObject*) {
  SetMode(*this, lmRandom, QStringLiteral("随机播放"), 6);
}
void TunitMain::btnSingleClick(TvxObject*) {
  SetMode(*this, lmSingleLoop, QStringLiteral("单曲循环"), 3);
}

void TunitMain::AudioEvent(int32_t) {
  if (TvxListBoxItem* row = Row(Current())) row->SetIsSelected(true);
  if (PlayerEngine) {
    switch (PlayerEngine->EngineState()) {
      case esStopped:
        FStartReport.reset();
        [[fallthrough]];
      case esPaused:
        btnPlay->SetBitmap(bmplist1.Bitmap(7));
        PSTATUS = 1;
        break;
      case esPlaying:
        btnPlay->SetBitmap(bmplist1.Bitmap(8));
        PSTATUS = 2;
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
  if (CurConfig && CurConfig->circle == lmSingleLoop) {
    if (TvxListBoxItem* row = Row(CurConfig->now_psi); row && PlayerEngine)
      PlayerEngine->Play(row->TagString());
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
