// The retry after a failed open: a worker that waits 2000 ms and then, on the user-interface
// thread, hands its arming serial to TunitMain::PlayAgain, which moves to the next song unless
// the user chose one meanwhile. Started by
// TunitMain::AudioFail; nobody waits for it and it deletes itself.
#pragma once
#include "platform/system/ThreadHelper.h"

#include <QPointer>
#include <cstdint>

class TunitMain;

class TPlayAgain : public platform::TThread {
 public:
  static constexpr int kWaitMs = 2000;

  // Starts at once; the hand-over reaches the window only while it still exists.
  TPlayAgain(TunitMain* window, uint32_t serial);
  ~TPlayAgain() override;

 protected:
  void Execute() override;

 private:
  QPointer<TunitMain> FWindow;  // read and cleared on the user-interface thread only
  const uint32_t FSerial;
};
