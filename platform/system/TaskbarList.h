// The taskbar's thumbnail toolbar and progress, in the shape of the four calls a program
// makes of it. No Linux desktop offers it; TRecordingTaskbarList keeps what it was asked,
// so tests can read the calls. Made only where the program decides the feature is on.
#pragma once
#include <QIcon>
#include <QString>
#include <cstdint>
#include <vector>

namespace platform {

constexpr uint32_t THB_BITMAP = 1, THB_ICON = 2, THB_TOOLTIP = 4, THB_FLAGS = 8;
constexpr uint32_t THBF_ENABLED = 0;
constexpr uint32_t THBN_CLICKED = 0x1800;

struct THUMBBUTTON {
  uint32_t dwMask = 0;
  uint32_t iId = 0;
  uint32_t iBitmap = 0;
  QIcon hIcon;  // null: no icon
  char16_t szTip[260] = {};
  uint32_t dwFlags = 0;
};

class ITaskbarList4 {
 public:
  virtual ~ITaskbarList4() = default;
  virtual int32_t HrInit() = 0;
  virtual int32_t ThumbBarAddButtons(uintptr_t hwnd, uint32_t count, const THUMBBUTTON* buttons) = 0;
  virtual int32_t ThumbBarUpdateButtons(uintptr_t hwnd, uint32_t count,
                                        const THUMBBUTTON* buttons) = 0;
  virtual int32_t SetProgressValue(uintptr_t hwnd, uint64_t completed, uint64_t total) = 0;
};

class TRecordingTaskbarList : public ITaskbarList4 {
 public:
  struct Call {
    enum Kind { Init, Add, Update, Progress } kind;
    uintptr_t hwnd = 0;
    std::vector<THUMBBUTTON> buttons;
    uint64_t completed = 0, total = 0;
  };
  int32_t HrInit() override;
  int32_t ThumbBarAddButtons(uintptr_t hwnd, uint32_t count, const THUMBBUTTON* buttons) override;
  int32_t ThumbBarUpdateButtons(uintptr_t hwnd, uint32_t count,
                                const THUMBBUTTON* buttons) override;
  int32_t SetProgressValue(uintptr_t hwnd, uint64_t completed, uint64_t total) override;
  const std::vector<Call>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

// The tip text of a button as a QString (up to its first zero unit).
QString ThumbTip(const THUMBBUTTON& b);

}  // namespace platform
