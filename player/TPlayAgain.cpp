#include "player/TPlayAgain.h"

#include "player/quavelMain.h"

#include <chrono>
#include <thread>

TPlayAgain::TPlayAgain(TunitMain* window) : FWindow(window) { Start(); }

TPlayAgain::~TPlayAgain() = default;

void TPlayAgain::Execute() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
  platform::Synchronize([this] {
    TunitMain* w = FWindow.data();
    FWindow.clear();  // so the worker frees no guard of its own
    if (!w) return;
    // The flag clears also when the next-song call throws.
    struct Clear {
      TunitMain* w;
      ~Clear() { w->playAgainPending = false; }
    } clear{w};
    w->btnNextClick(nullptr);
  });
}
