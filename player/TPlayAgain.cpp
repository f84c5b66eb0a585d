/*
 * Waits kWaitMs on its own thread, then, on the user-interface thread, hands FSerial to the
 * window's PlayAgain if the window still exists.
 */
#include "player/TPlayAgain.h"

#include "player/quavelMain.h"

#include <chrono>
#include <thread>

TPlayAgain::TPlayAgain(TunitMain* window, uint32_t serial) : FWindow(window), FSerial(serial) {
  Start();
}

TPlayAgain::~TPlayAgain() = default;

void TPlayAgain::Execute() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
  platform::Synchronize([this] {
    TunitMain* w = FWindow.data();
    FWindow.clear();  // so the worker frees no guard of its own
    if (w) w->PlayAgain(FSerial);
  });
}
