// The windowed FFT behind spectrum data, against a plain DFT of the same windowed samples.
#include "platform/bass/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A direct O(n²) DFT of the Hann-windowed input; the angle repeats every n, so (k*i)%n indexes one
// table of cosines and sines.
std::vector<double> ReferenceMagnitudes(const std::vector<float>& x) {
  const size_t n = x.size();
  std::vector<double> c(n), s(n), v(n), out(n / 2);
  for (size_t i = 0; i < n; ++i) {
    c[i] = std::cos(2.0 * M_PI * double(i) / double(n));
    s[i] = -std::sin(2.0 * M_PI * double(i) / double(n));
    // The Hann window is 0 at i = 0 and 1 at i = n/2.
    v[i] = x[i] * (0.5 - 0.5 * c[i]);
  }
  for (size_t k = 0; k < n / 2; ++k) {
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
      re += v[i] * c[(k * i) % n];
      im += v[i] * s[(k * i) % n];
    }
    // A unit sine at a bin centre gives n/2 from the DFT, halved by the window's mean of 0.5, so
    // n/4; the 4/n scale turns that into 1.
    out[k] = std::hypot(re, im) * 4.0 / double(n);
  }
  return out;
}

std::vector<float> Signal(const std::string& kind, size_t n) {
  std::vector<float> x(n);
  // A fixed seed gives the same noise on every run and for both sides of each comparison.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    if (kind == "noise")
      x[i] = noise(rng);
    else if (kind == "sine")  // full scale on the centre of bin 16
      x[i] = float(std::sin(2.0 * M_PI * 16.0 * double(i) / double(n)));
    else  // two tones between bins, one quiet
      x[i] = float(0.5 * std::sin(2.0 * M_PI * 40.3 * double(i) / double(n)) +
                   0.001 * std::cos(2.0 * M_PI * 101.7 * double(i) / double(n)));
  }
  return x;
}

}  // namespace

TEST(Dsp, FftMagnitudesMatchAPlainDftAtEverySize) {
  // Sizes interleaved so each call's tables must be its own size's.
  for (int round = 0; round < 2; ++round)
    for (size_t n : {512u, 1024u, 2048u, 4096u, 8192u, 256u, 2u, 8u})
      for (const char* kind : {"noise", "sine", "tones"}) {
        SCOPED_TRACE(std::to_string(n) + " " + kind);
        auto x = Signal(kind, n);
        auto want = ReferenceMagnitudes(x);
        // One extra slot, preset to -1, shows any write beyond n/2 values.
        std::vector<float> got(n / 2 + 1, -1.0f);
        zbass::HannFftMagnitudes(x.data(), n, got.data());
        // For n = 2 only bin 0 is compared.
        for (size_t k = 0; k < n / 2; ++k) ASSERT_NEAR(got[k], want[k], 2e-5) << k;
        EXPECT_EQ(got[n / 2], -1.0f);  // nothing past n/2 values
      }
}

TEST(Dsp, FftOfABinCentredSineIsOneAtItsBinAndSilenceIsZero) {
  for (size_t n : {512u, 1024u, 4096u}) {
    SCOPED_TRACE(n);
    auto x = Signal("sine", n);
    std::vector<float> got(n / 2);
    zbass::HannFftMagnitudes(x.data(), n, got.data());
    EXPECT_NEAR(got[16], 1.0f, 1e-4f);
    EXPECT_NEAR(got[15], 0.5f, 1e-4f);  // the Hann window's neighbours
    EXPECT_LT(got[30], 1e-5f);
    std::vector<float> zero(n, 0.0f);
    zbass::HannFftMagnitudes(zero.data(), n, got.data());
    for (float v : got) ASSERT_EQ(v, 0.0f);
  }
}

TEST(Dsp, FftFromManyThreadsAtOnceGivesTheSameResult) {
  const size_t n = 16384;  // a size no other test uses: the threads race to make its tables
  auto x = Signal("noise", n);
  std::vector<std::vector<float>> got(8, std::vector<float>(n / 2));
  std::vector<std::thread> threads;
  // Each thread writes its own result vector, so only the shared table building is raced.
  for (auto& g : got) threads.emplace_back([&] { zbass::HannFftMagnitudes(x.data(), n, g.data()); });
  for (auto& t : threads) t.join();
  auto want = ReferenceMagnitudes(x);
  for (auto& g : got)
    for (size_t k = 0; k < n / 2; ++k) ASSERT_NEAR(g[k], want[k], 2e-5) << k;
}

TEST(Dsp, SampleConversionRoundsLikeLroundAndClampsTo16Bits) {
  // The reference rounds halves away from zero, then clamps to the 16-bit range.
  auto lround16 = [](float x, float scale) {
    return int16_t(std::clamp(std::lround(x * scale), -32768L, 32767L));
  };
  std::vector<float> xs = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.5f / 32768, -0.5f / 32768,
                           1.5f / 32768, -1.5f / 32768, 32767.5f / 32768, -32768.5f / 32768,
                           32766.5f / 32768, -32767.5f / 32768, 0.49999997f / 32768};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> any(-1.2f, 1.2f);
  for (int i = 0; i < 100000; ++i) xs.push_back(any(rng));
  // i/2/32768 steps by half a unit from about -1.07 to 1.07, so every rounding tie and both clamp
  // edges are met.
  for (int i = -70000; i <= 70000; ++i) xs.push_back(float(i) / 2 / 32768);  // every half step
  // A scale below full checks that the scale is applied before rounding, not assumed.
  for (float scale : {32768.0f, 32768.0f * 0.37f})
    for (float x : xs) ASSERT_EQ(zbass::ToS16(x, scale), lround16(x, scale)) << x << " " << scale;
  // Past what lround can hold.
  EXPECT_EQ(zbass::ToS16(1e30f), 32767);
  EXPECT_EQ(zbass::ToS16(INFINITY), 32767);
  EXPECT_EQ(zbass::ToS16(-1e30f), -32768);
  EXPECT_EQ(zbass::ToS16(-INFINITY), -32768);
  EXPECT_EQ(zbass::ToS16(NAN), -32768);
}
