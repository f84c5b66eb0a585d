/*
 * Each method of the recording taskbar list appends one Call and returns 0. A Call holds its kind,
 * the window handle, a copy of the buttons and the progress numbers. Calls therefore lists every
 * request in the order it was made.
 */
#include "platform/system/TaskbarList.h"

namespace platform {

int32_t TRecordingTaskbarList::HrInit() {
  calls_.push_back({Call::Init, 0, {}, 0, 0});
  return 0;
}

int32_t TRecordingTaskbarList::ThumbBarAddButtons(uintptr_t hwnd, uint32_t count,
                                                  const THUMBBUTTON* buttons) {
  // The count buttons are copied, so the caller's array need not outlive the call; a count of 0
  // records an empty list.
  calls_.push_back({Call::Add, hwnd, std::vector<THUMBBUTTON>(buttons, buttons + count), 0, 0});
  return 0;
}

int32_t TRecordingTaskbarList::ThumbBarUpdateButtons(uintptr_t hwnd, uint32_t count,
                                                     const THUMBBUTTON* buttons) {
  calls_.push_back(
      {Call::Update, hwnd, std::vector<THUMBBUTTON>(buttons, buttons + count), 0, 0});
  return 0;
}

int32_t TRecordingTaskbarList::SetProgressValue(uintptr_t hwnd, uint64_t completed,
                                                uint64_t total) {
  calls_.push_back({Call::Progress, hwnd, {}, completed, total});
  return 0;
}

QString ThumbTip(const THUMBBUTTON& b) {
  // The scan stops at the first zero or at 260, the length of szTip, so a tip that fills the array
  // without a terminator still ends inside it.
  int n = 0;
  while (n < 260 && b.szTip[n] != 0) ++n;
  // QChar and char16_t are both 16-bit UTF-16 units, so the tip is read in place.
  return QString(reinterpret_cast<const QChar*>(b.szTip), n);
}

}  // namespace platform
