// The three thumbnail buttons of the taskbar ("Windows 7" only) and their commands.
#include "player/quavelMain.h"

namespace {
// Copies at most 259 UTF-16 units of the tip into szTip, one by one. No terminator is written
// here; the rest of szTip is relied on to be zero from the reset of Fbtns in initTaskbar.
void FillTip(platform::THUMBBUTTON& b, const QString& tip) {
  const int n = std::min<int>(int(tip.size()), 259);
  for (int i = 0; i < n; ++i) b.szTip[i] = tip.at(i).unicode();
}
}  // namespace

void TunitMain::initTaskbar() {
  if (!FTaskBarList) return;
  Fbtns = {};
  // The middle button shows startIcon in the Play state, stopIcon in Pause, and no icon in any
  // other state.
  const QIcon playIcon = PSTATUS == PlayButtonState::Play    ? startIcon
                          : PSTATUS == PlayButtonState::Pause ? stopIcon
                                                              : QIcon();
  const QIcon icons[3] = {circleIcon, playIcon, nextIcon};
  const QString tips[3] = {QStringLiteral("循环模式"), QStringLiteral("播放/暂停"),
                           QStringLiteral("下一首")};
  for (uint32_t i = 0; i < 3; ++i) {
    platform::THUMBBUTTON& b = Fbtns[i];
    b.dwMask = platform::THB_ICON | platform::THB_TOOLTIP | platform::THB_FLAGS;
    // The id is the index, which WndProcThumbClick maps back: 0 cycles the play mode, 1 plays or
    // pauses, and 2 goes to the next song.
    b.iId = i;
    b.dwFlags = platform::THBF_ENABLED;
    b.hIcon = icons[i];
    FillTip(b, tips[i]);
  }
  // IFLAG marks the first call. The three buttons are added once, and every later call only
  // updates them in place.
  if (IFLAG) {
    FTaskBarList->ThumbBarAddButtons(Handle(), 3, Fbtns.data());
    IFLAG = false;
  } else {
    FTaskBarList->ThumbBarUpdateButtons(Handle(), 3, Fbtns.data());
  }
}

void TunitMain::WndProcThumbClick(uint32_t id) {
  switch (id) {
    case 0:
      if (!CurConfig) return;
      // The next mode; from the last, or past it, the first (without running past the
      // largest number a damaged store may hold).
      CurConfig->circle = CurConfig->circle >= Stored(PlayMode::SingleLoop)
                              ? Stored(PlayMode::ListLoop)
                              : CurConfig->circle + 1;
      // The handler of the matching mode's button runs with no sender, so the new mode takes
      // effect as though that button had been clicked.
      if (CurConfig->circle == Stored(PlayMode::ListLoop)) btnOrderClick(nullptr);
      else if (CurConfig->circle == Stored(PlayMode::Random)) btnRandomClick(nullptr);
      else if (CurConfig->circle == Stored(PlayMode::SingleLoop)) btnSingleClick(nullptr);
      break;
    case 1: btnPlayClick(nullptr); break;
    case 2:
      CancelRetry();
      btnNextClick(nullptr);
      break;
    // Any other id is ignored.
    default: break;
  }
}
