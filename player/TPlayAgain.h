// The retry after a failed open: a worker that waits 2000 ms and then, on the user-interface
// thread, moves the main window to the next song and marks the retry as done. Started by
// TunitMain::AudioFail; nobody waits for it and it deletes itself.
#pragma once
#include "platform/system/ThreadHelper.h"

#include <QPointer>

class TunitMain;

class TPlayAgain : public platform::TThread {
 public:
  static constexpr int kWaitMs = 2000;

  // Starts at once; the hand-over reaches the window only while it still exists.
  explicit TPlayAgain(TunitMain* window);
  ~TPlayAgain() override;

 protected:
  void Execute() override;

 private:
  QPointer<TunitMain> FWindow;  // read and cleared on the user-interface thread only
};
