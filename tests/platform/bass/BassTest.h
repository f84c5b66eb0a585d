// Test base for the audio library: a private temp folder, the output driver chosen per
// test (dummy by default, disk to hear the output), and bounded waits.
#pragma once
#include "Fixtures.h"
#include "platform/bass/bass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

class BassTest : public ::testing::Test {
 protected:
  void SetUp() override { UseDummy(); }
  void TearDown() override { BASS_Free(); }

  void UseDummy() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  // Output goes to a file; delayMs per device buffer (0 runs as fast as it can).
  void UseDisk(const std::string& file, int delayMs) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
  }
  void Init() { ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode(); }


 public:
  // Waits until pred holds, at most ms; returns pred's last value.
  static bool WaitFor(const std::function<bool()>& pred, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return pred();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 protected:

  fixtures::TempDir dir;
};
