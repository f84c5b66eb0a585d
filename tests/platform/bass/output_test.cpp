// What reaches the output for sources of other rates and channel counts, and the
// decode-only path that gives a stream's samples to the caller.
#include "BassTest.h"
#include "platform/bass/Library.h"

#include <atomic>
#include <functional>
#include <utility>
#include <vector>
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

// Spans [first, last] of loud left samples, split where at least gap quiet frames lie.
std::vector<std::pair<size_t, size_t>> Bursts(const std::vector<int16_t>& pcm, size_t gap) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t f = 0; f * 2 < pcm.size(); ++f) {
    if (std::abs(int(pcm[f * 2])) <= 1000) continue;
    if (out.empty() || f - out.back().second > gap)
      out.emplace_back(f, f);
    else
      out.back().second = f;
  }
  return out;
}

bool DeviceRunning() { return zbass::Library::get().deviceRunning(); }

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
    // The tone's frames, less any silence a decoder starved on a loaded machine put between
    // them (a tone's quiet stretches near its zero crossings are a frame or two long).
    auto pcm = fixtures::ReadPcm(out);
    const auto bursts = Bursts(pcm, 8);
    ASSERT_FALSE(bursts.empty());
    size_t frames = 0;
    std::pair<size_t, size_t> longest{0, 0};
    for (const auto& b : bursts) {
      frames += b.second - b.first;
      if (b.second - b.first > longest.second - longest.first) longest = b;
    }
    EXPECT_NEAR(double(frames), 44100.0, 200.0);
    const size_t first = longest.first, last = longest.second;
    ASSERT_GT(last - first, 4000u);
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

TEST_F(BassTest, TheDeviceRunsOnlyWhileAChannelPlays) {
  std::string out = dir.file("out.raw");
  WriteToneWav(dir.file("t.wav"), 1000, 0.3, 44100, 2, 0.5);
  UseDisk(out, 4);
  Init();
  EXPECT_FALSE(DeviceRunning());
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  ASSERT_NE(h, 0u);
  std::atomic<int> ends{0};
  BASS_ChannelSetSync(h, BASS_SYNC_END, 0,
                      [](HSYNC, DWORD, DWORD, void* u) { ++*static_cast<std::atomic<int>*>(u); },
                      &ends);
  // Played to its end twice: each time the device starts with the channel and pauses after.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    EXPECT_TRUE(DeviceRunning());
    ASSERT_TRUE(WaitFor([&] { return ends.load() == round; }, 4000));
    EXPECT_EQ(BASS_ChannelGetPosition(h, 0), BASS_ChannelGetLength(h, 0));
    EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_TRUE(WaitFor([] { return !DeviceRunning(); }, 2000));
    // At rest the device's thread sleeps: not even silence is written (4 ms a period).
    const auto size = fixtures::ReadPcm(out).size();
    Sleep(200);
    EXPECT_EQ(fixtures::ReadPcm(out).size(), size);
  }
  Sleep(50);
  EXPECT_EQ(ends.load(), 2);
  BASS_Free();
  auto bursts = Bursts(fixtures::ReadPcm(out), 500);
  ASSERT_EQ(bursts.size(), 2u);
  for (const auto& b : bursts) EXPECT_NEAR(double(b.second - b.first), 0.3 * 44100, 200.0);
}

TEST_F(BassTest, PausingStoppingAndOutputStopLetTheDeviceRestAndPlayResumesIt) {
  Init();
  WriteToneWav(dir.file("t.wav"), 1000, 5.0, 44100, 2, 0.5);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  HSTREAM d = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(h, 0u);
  ASSERT_NE(d, 0u);
  auto advances = [&] {
    QWORD p = BASS_ChannelGetPosition(h, 0);
    return WaitFor([&] { return BASS_ChannelGetPosition(h, 0) > p + 4 * 4410; }, 2000);
  };
  auto holds = [&] {
    QWORD p = BASS_ChannelGetPosition(h, 0);
    Sleep(100);
    return BASS_ChannelGetPosition(h, 0) == p;
  };
  // A decode channel is read by the caller: it does not start the device.
  int16_t buf[1024];
  EXPECT_EQ(BASS_ChannelGetData(d, buf, sizeof buf), DWORD(sizeof buf));
  EXPECT_FALSE(DeviceRunning());

  struct Step {
    const char* what;
    std::function<bool()> act;
    bool running;   // the device afterwards
    bool moving;    // the channel's position
  };
  const Step steps[] = {
      {"play", [&] { return BASS_ChannelPlay(h, 0) != 0; }, true, true},
      {"pause", [&] { return BASS_ChannelPause(h) != 0; }, false, false},
      {"resume", [&] { return BASS_ChannelPlay(h, 0) != 0; }, true, true},
      {"output stop", [] { return BASS_Stop() != 0; }, false, false},
      {"output start", [] { return BASS_Start() != 0; }, true, true},
      {"channel stop", [&] { return BASS_ChannelStop(h) != 0; }, false, false},
      {"output stop while idle", [] { return BASS_Stop() != 0; }, false, false},
      {"output start while idle", [] { return BASS_Start() != 0; }, false, false},
      {"play again", [&] { return BASS_ChannelPlay(h, 0) != 0; }, true, true},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    ASSERT_TRUE(st.act()) << BASS_ErrorGetCode();
    EXPECT_TRUE(WaitFor([&] { return DeviceRunning() == st.running; }, 1000));
    EXPECT_TRUE(st.moving ? advances() : holds());
    if (st.moving) {
      EXPECT_NE(BASS_ChannelGetLevel(h), 0u);
      EXPECT_NE(BASS_ChannelGetLevel(h), DWORD(-1));
    }
  }
  // While output is stopped a channel cannot start, and the device stays paused.
  ASSERT_TRUE(BASS_ChannelStop(h));
  ASSERT_TRUE(BASS_Stop());
  EXPECT_FALSE(BASS_ChannelPlay(h, 0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_START);
  EXPECT_FALSE(DeviceRunning());
  ASSERT_TRUE(BASS_Start());
  EXPECT_FALSE(DeviceRunning());
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  EXPECT_TRUE(DeviceRunning());
  EXPECT_TRUE(advances());
  // Freeing the only channel lets the device rest too.
  ASSERT_TRUE(BASS_StreamFree(h));
  EXPECT_TRUE(WaitFor([] { return !DeviceRunning(); }, 1000));
}
