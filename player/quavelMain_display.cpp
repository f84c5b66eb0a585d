// Playback display: progress, times and the spectrum in the current row, the report "2" for
// a row that was left, and seeking by a click on the progress bar. The tick comes every
// 50 ms, at the frames of the scene's clock while that runs; setting what is already shown
// repaints nothing.
#include "player/quavelMain.h"

#include "online/common.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/system/ThreadHelper.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpecWidth = 25, kSpecHeight = 35;
constexpr QRgb kSpecBack = 0xFF808080, kSpecInk = 0xFFFFFFFF;

// A length or position as the tick gives it; what no position can be counts as 0.
double Ms(float v) { return std::isfinite(v) && v > 0 ? double(v) : 0.0; }

// Milliseconds as "mm:ss": rounded to the millisecond, seconds cut; an hour or more shows
// its minutes as they are ("65:00"). Lengths past any song's are held at 10^6 hours.
QString TimeText(float ms) {
  const int64_t whole = int64_t(std::nearbyint(std::min(Ms(ms), 3.6e12)));
  return QStringLiteral("%1:%2")
      .arg(whole / 60000, 2, 10, QLatin1Char('0'))
      .arg(whole / 1000 % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

void TunitMain::AudioProcess(int32_t, float MaxPos, float CurPos, const TFFTData& NFFT,
                             const TWaveData&) {
  const int32_t now = CurConfig ? CurConfig->now_psi : -1;
  // Tracking waits while no row stands at the current index.
  if (const TPlaySong* song = Song(now); song && (!_ptam || _ptam->id != now)) {
    if (_ptam)
      new TSendLSStatus(_ptam->song, _ptam->singer, QString::fromLatin1(psLeft));
    else
      _ptam = std::make_unique<TTamp>();
    _ptam->id = now;
    _ptam->singer = song->ShownSinger();
    _ptam->song = song->ShownTitle();
  }
  musicProgress->SetMin(0);
  musicProgress->SetMax(float(Ms(MaxPos)));
  musicProgress->SetValue(float(Ms(CurPos)));
  vxtxtTotalTime->SetText(TimeText(MaxPos));
  vxtxtCurTime->SetText(TimeText(CurPos));
  if (TaskbarOn() && FTaskBarList)
    FTaskBarList->SetProgressValue(Handle(), uint64_t(std::nearbyint(Ms(CurPos))),
                                   uint64_t(std::nearbyint(Ms(MaxPos))));
  // The spectrum is taken and drawn only while its row shows in a shown window.
  const bool shown = SpectrumInView();
  if (PlayerEngine) PlayerEngine->SetSpectrumShown(shown);
  if (shown) DrawSpectrum(NFFT);
}

bool TunitMain::SpectrumInView() const {
  if (!isVisible() || isMinimized() || !musicListBox) return false;
  TvxListBoxItem* row = Row(CurConfig ? CurConfig->now_psi : -1);
  auto* state = row ? row->FindBinding<TvxImage>(QStringLiteral("playState")) : nullptr;
  return state && state->IsVisibleEffective() &&
         state->MapRectTo(musicListBox).intersects(musicListBox->LocalRect());
}

void TunitMain::TickEngineWithFrames() {
  TvxSceneClock& clock = Scene()->Clock();
  clock.SetOnRunning([](bool running) {
    if (PlayerEngine) PlayerEngine->SetTickedByFrames(running);
  });
  clock.SetOnFrame([&clock] {
    if (PlayerEngine)
      platform::RunGuarded([&] { PlayerEngine->FrameTick(clock.FrameInterval() / 2); });
  });
  if (PlayerEngine) PlayerEngine->SetTickedByFrames(clock.Ticking());
}

void TunitMain::DrawSpectrum(const TFFTData& NFFT) {
  for (size_t k = 0; k < 5; ++k) {
    const double level = std::fabs(double(NFFT[15 + k])) * 500;
    // NaN fails both tests and counts as silence.
    const int32_t h = level >= kSpecHeight ? kSpecHeight : level > 0 ? int32_t(level) : 0;
    int32_t& peak = specPeaks[k];
    int32_t& bar = specBars[k];
    peak = h < peak ? peak - 1 : h;
    bar = h < bar ? bar - 3 : h;
    if (peak < 0) peak = 0;
    if (bar < 0) bar = 0;
  }
  const int32_t now = CurConfig ? CurConfig->now_psi : -1;
  TPlaySong* song = Song(now);
  TvxListBoxItem* row = Row(now);
  auto* state = row ? row->FindBinding<TvxImage>(QStringLiteral("playState")) : nullptr;
  if (!state || !song) return;
  // The same heights in the same row make the same frame: nothing to draw (a pause, silence).
  if (now == specShownRow && specBars == specShownBars && specPeaks == specShownPeaks &&
      state->Bitmap().cacheKey() == specShownFrame.cacheKey())
    return;
  QImage frame(kSpecWidth, kSpecHeight, QImage::Format_ARGB32);
  frame.fill(kSpecBack);
  auto line = [&frame](int x, int y) {
    if (y < 0 || y >= kSpecHeight) return;
    QRgb* px = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int i = x; i < x + 4; ++i) px[i] = kSpecInk;
  };
  for (size_t k = 0; k < 5; ++k) {
    const int x = int(5 * k);
    line(x, kSpecHeight - specPeaks[k]);
    for (int y = kSpecHeight - specBars[k]; y < kSpecHeight; ++y) line(x, y);
  }
  state->SetBitmap(frame);
  // The row shows the frame again when it comes back into view.
  song->mark = TPlaySong::Mark::Spectrum;
  specShownFrame = state->Bitmap();
  specShownRow = now;
  specShownBars = specBars;
  specShownPeaks = specPeaks;
}

void TunitMain::musicProgressMouseUp(TvxObject*, TMouseButton, TShiftState, float X, float) {
  ClickStat(QStringLiteral("musicProgress"));
  const double width = musicProgress->Width();
  const double position = std::nearbyint(double(musicProgress->Max()) * double(X)) / width;
  // A bar of no width, or a length of none, seeks to the start.
  if (PlayerEngine)
    PlayerEngine->SetSongPos(width > 0 && std::isfinite(position) ? float(position) : 0);
}
