// What reaches the output for sources of other rates and channel counts, and the
// decode-only path that gives a stream's samples to the caller.
#include "BassTest.h"

#include <atomic>
#include <csignal>
#include <cmath>

using fixtures::WriteToneWav;

namespace {

// Frequency of the left channel over [from, to) by its rising zero crossings.
double Frequency(const std::vector<int16_t>& pcm, size_t from, size_t to, int rate) {
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t f = from + 1; f < to; ++f)
    if (pcm[(f - 1) * 2] < 0 && pcm[f * 2] >= 0) {
      if (!crossings) first = f;
      last = f;
      ++crossings;
    }
  return crossings > 1 ? (crossings - 1) * double(rate) / double(last - first) : 0.0;
}

}  // namespace

TEST_F(BassTest, OtherRatesAndMonoPlayAtTheDeviceRate) {
  struct Case { int rate; int channels; };
  const Case cases[] = {{48000, 2}, {22050, 1}, {44100, 1}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.channels));
    std::string wav = dir.file("t" + std::to_string(n) + ".wav");
    std::string out = dir.file("out" + std::to_string(n++) + ".raw");
    WriteToneWav(wav, 1000, 1.0, c.rate, c.channels, 0.5);
    UseDisk(out, 4);
    Init();
    HSTREAM h = BASS_StreamCreateFile(0, wav.c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(h, 0), QWORD(c.rate) * 2 * c.channels);
    EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, 0)), 1.0);
    std::atomic<bool> ended{false};
    BASS_ChannelSetSync(h, BASS_SYNC_END, 0,
                        [](HSYNC, DWORD, DWORD, void* u) { *static_cast<std::atomic<bool>*>(u) = true; },
                        &ended);
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }, 4000));
    EXPECT_EQ(BASS_ChannelGetPosition(h, 0), BASS_ChannelGetLength(h, 0));
    BASS_Free();
    auto pcm = fixtures::ReadPcm(out);
    size_t first = fixtures::FirstLoud(pcm, 1000);
    ASSERT_NE(first, std::string::npos);
    size_t last = first;
    for (size_t f = first; f * 2 < pcm.size(); ++f)
      if (std::abs(int(pcm[f * 2])) > 1000) last = f;
    EXPECT_NEAR(double(last - first), 44100.0, 200.0);
    EXPECT_NEAR(Frequency(pcm, first + 1000, last - 1000, 44100), 1000.0, 2.0);
    EXPECT_NEAR(fixtures::Rms(pcm, first + 1000, last - 1000, 0), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(fixtures::Rms(pcm, first + 1000, last - 1000, 1), 0.5 / std::sqrt(2.0), 0.01);
  }
}

TEST_F(BassTest, DecodeChannelsGiveTheirSamplesToTheCaller) {
  Init();
  WriteToneWav(dir.file("t.wav"), 700, 0.5, 44100, 2, 0.6);
  auto want = fixtures::ToneSamples(700, 0.5, 44100, 2, 0.6);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(h, 0u);
  EXPECT_FALSE(BASS_ChannelPlay(h, 0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DECODE);
  std::vector<int16_t> got;
  int16_t buf[3000];
  for (DWORD r; (r = BASS_ChannelGetData(h, buf, sizeof buf)) != DWORD(-1);)
    got.insert(got.end(), buf, buf + r / 2);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
  EXPECT_TRUE(got == want);
  EXPECT_EQ(BASS_ChannelGetPosition(h, 0), QWORD(want.size() * 2));
  // Seeking back gives the same samples again.
  ASSERT_TRUE(BASS_ChannelSetPosition(h, 4000, BASS_POS_BYTE));
  ASSERT_EQ(BASS_ChannelGetData(h, buf, 400), 400u);
  EXPECT_TRUE(std::equal(buf, buf + 200, want.begin() + 2000));
}

TEST_F(BassTest, OutputLeavesTheProgramsTerminationSignalsAlone) {
  Init();
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction now {};
    ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
  }
}
