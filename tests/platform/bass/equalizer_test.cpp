// The parametric equaliser effect, heard through the disk output.
#include "BassTest.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

using fixtures::WriteToneWav;

namespace {

// Plays file through the disk output with one band (gain dB at centre Hz, 5 semitones)
// and nine flat ones, and returns what went out.
std::vector<int16_t> PlayThroughEq(BassTest* t, const std::string& file, const std::string& out,
                                   float centre, float gain, double seconds) {
  (void)t;
  HSTREAM h = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
  EXPECT_NE(h, 0u) << BASS_ErrorGetCode();
  // Ten bands; only one whose centre equals the given centre gets the gain, so a centre of 0
  // leaves all ten flat.
  const float centres[10] = {80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};
  for (int i = 0; i < 10; ++i) {
    HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 1);
    EXPECT_NE(fx, 0u);
    BASS_DX8_PARAMEQ p{centres[i], 5.0f, 0.0f};
    if (centres[i] == centre) p.fGain = gain;
    EXPECT_TRUE(BASS_FXSetParameters(fx, &p)) << BASS_ErrorGetCode();
    // Each band must read back exactly what was set.
    BASS_DX8_PARAMEQ back{};
    EXPECT_TRUE(BASS_FXGetParameters(fx, &back));
    EXPECT_EQ(back.fCenter, p.fCenter);
    EXPECT_EQ(back.fBandwidth, p.fBandwidth);
    EXPECT_EQ(back.fGain, p.fGain);
  }
  std::atomic<bool> ended{false};
  BASS_ChannelSetSync(
      h, BASS_SYNC_END, 0,
      [](HSYNC, DWORD, DWORD, void* u) { *static_cast<std::atomic<bool>*>(u) = true; }, &ended);
  EXPECT_TRUE(BASS_ChannelPlay(h, 0));
  // Waits the tone's length plus 3 s.
  EXPECT_TRUE(BassTest::WaitFor([&] { return ended.load(); }, int(seconds * 1000) + 3000));
  // Freed before the file is read, so output has stopped and the next Init in a later call does
  // not fail as already initialised.
  BASS_Free();
  return fixtures::ReadPcm(out);
}

// Amplitude ratio in decibels: a ratio of 4 gives about 12.04 dB.
double Db(double a, double b) { return 20.0 * std::log10(a / b); }

}  // namespace

class EqualizerTest : public BassTest {
 protected:
  double ToneRms(double hz, float centre, float gain) {
    // Outputs are numbered by runs_, so each run writes a fresh file.
    std::string wav = dir.file("tone" + std::to_string(int(hz)) + ".wav");
    // Amplitude 0.1 leaves room for +12 dB: about 0.1 × 3.98 ≈ 0.4 of full scale, far from
    // clipping.
    WriteToneWav(wav, hz, 1.0, 44100, 2, 0.1);
    std::string out = dir.file("out" + std::to_string(runs_++) + ".raw");
    UseDisk(out, 4);
    // -1 marks failure; the ASSERT_GT checks in the tests then fail.
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) return -1;
    auto pcm = PlayThroughEq(this, wav, out, centre, gain, 1.0);
    // The tone starts at its cosine peak, about 3277 for amplitude 0.1, well over the 100
    // threshold.
    size_t first = fixtures::FirstLoud(pcm, 100);
    if (first == std::string::npos) return -1;
    // The middle half of the tone, clear of the filter's settling.
    return fixtures::Rms(pcm, first + 11025, first + 33075);
  }
  // Counts runs so output file names never repeat within a test.
  int runs_ = 0;
};

TEST_F(EqualizerTest, BandRaisesItsCentreAndLeavesOthersAlone) {
  double flat1k = ToneRms(1000, 1000, 0.0f);
  double up1k = ToneRms(1000, 1000, 12.0f);
  double flat100 = ToneRms(100, 1000, 0.0f);
  double up100 = ToneRms(100, 1000, 12.0f);
  ASSERT_GT(flat1k, 0);
  ASSERT_GT(flat100, 0);
  EXPECT_NEAR(Db(up1k, flat1k), 12.0, 0.5);
  // A 100 Hz tone lies far from the 1000 Hz band and must move less than 0.3 dB.
  EXPECT_NEAR(Db(up100, flat100), 0.0, 0.3);
  double cut1k = ToneRms(1000, 1000, -12.0f);
  EXPECT_NEAR(Db(cut1k, flat1k), -12.0, 0.5);
}

TEST_F(EqualizerTest, FlatBandsAreBitTransparent) {
  const std::string wav = dir.file("t.wav"), out = dir.file("out.raw");
  WriteToneWav(wav, 1234, 0.5, 44100, 2, 0.7);
  auto want = fixtures::ToneSamples(1234, 0.5, 44100, 2, 0.7);
  UseDisk(out, 4);
  Init();
  auto pcm = PlayThroughEq(this, wav, out, 0, 0.0f, 0.5);
  size_t first = fixtures::FirstLoud(pcm, 100);
  ASSERT_NE(first, std::string::npos);
  // The output must hold every expected sample after the first loud frame.
  ASSERT_GE(pcm.size(), first * 2 + want.size());
  int worst = 0;
  for (size_t i = 0; i < want.size(); ++i)
    worst = std::max(worst, std::abs(int(pcm[first * 2 + i]) - int(want[i])));
  EXPECT_LE(worst, 1);
}

TEST_F(BassTest, EffectHandlesAndParameterChecks) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 0.5);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  // An effect type other than the parametric equaliser must be refused with the type code.
  EXPECT_EQ(BASS_ChannelSetFX(h, 3, 1), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
  HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 1);
  ASSERT_NE(fx, 0u);
  // Gain 40 dB, bandwidth 0 and centre 30000 Hz must each be refused with the parameter code.
  const BASS_DX8_PARAMEQ bad[] = {{1000, 5, 40}, {1000, 0, 3}, {30000, 5, 3}};
  for (const auto& p : bad) {
    EXPECT_FALSE(BASS_FXSetParameters(fx, &p));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  }
  EXPECT_TRUE(BASS_ChannelRemoveFX(h, fx));
  BASS_DX8_PARAMEQ p{1000, 5, 3};
  // After removal the effect handle is stale and reports the handle code.
  EXPECT_FALSE(BASS_FXSetParameters(fx, &p));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  HFX again = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 1);
  BASS_StreamFree(h);
  // Freeing the stream takes its effects with it, so the newer effect handle fails too.
  EXPECT_FALSE(BASS_FXGetParameters(again, &p));
}

// On a 22 050 Hz file the bands at and above half the rate cannot act: they keep what was
// set, and raising their gain the way the engine does (read, change the gain, set) leaves
// the sound untouched, the 8000 Hz tone included.
TEST_F(BassTest, BandsAtOrAboveHalfTheRateKeepTheirParametersAndDoNothing) {
  Init();
  // At 22050 Hz half the rate is 11025 Hz, so every centre below is at or above it, while the 8000
  // Hz tone is below.
  WriteToneWav(dir.file("t.wav"), 8000, 0.5, 22050, 2, 0.3);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  for (float centre : {11025.0f, 12000.0f, 14000.0f, 16000.0f}) {
    SCOPED_TRACE(centre);
    HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 1);
    ASSERT_NE(fx, 0u);
    const BASS_DX8_PARAMEQ set{centre, 5.0f, 0.0f};
    EXPECT_TRUE(BASS_FXSetParameters(fx, &set)) << BASS_ErrorGetCode();
    BASS_DX8_PARAMEQ p{};
    ASSERT_TRUE(BASS_FXGetParameters(fx, &p));
    // Read, change the gain, set again: the sequence the engine uses.
    p.fGain = 15.0f;
    EXPECT_TRUE(BASS_FXSetParameters(fx, &p)) << BASS_ErrorGetCode();
    BASS_DX8_PARAMEQ back{};
    ASSERT_TRUE(BASS_FXGetParameters(fx, &back));
    EXPECT_EQ(back.fCenter, centre);
    EXPECT_EQ(back.fBandwidth, 5.0f);
    EXPECT_EQ(back.fGain, 15.0f);
  }
  const auto want = fixtures::ToneSamples(8000, 0.5, 22050, 2, 0.3);
  // 64 spare samples, so output longer than the tone shows in the byte count.
  std::vector<int16_t> got(want.size() + 64);
  const DWORD bytes = BASS_ChannelGetData(h, got.data(), DWORD(got.size() * 2));
  ASSERT_EQ(bytes, DWORD(want.size() * 2));
  got.resize(want.size());
  // Exact equality: the out-of-range bands must leave every sample unchanged.
  EXPECT_TRUE(got == want);
}
