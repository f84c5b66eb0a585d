// Playing through the output: transport, positions, seeking, the end sync, volume, level,
// sample and spectrum data.
#include "BassTest.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

using fixtures::WriteToneWav;

namespace {

struct EndLog {
  std::mutex m;
  std::vector<DWORD> channels;
  std::vector<std::thread::id> threads;
  QWORD position = 0;
  std::chrono::steady_clock::time_point at;
};

void CALLBACK_End(HSYNC, DWORD channel, DWORD, void* user) {
  auto* log = static_cast<EndLog*>(user);
  std::lock_guard<std::mutex> lk(log->m);
  log->channels.push_back(channel);
  log->threads.push_back(std::this_thread::get_id());
  log->position = BASS_ChannelGetPosition(channel, BASS_POS_BYTE);
  log->at = std::chrono::steady_clock::now();
}

}  // namespace

TEST_F(BassTest, LengthPositionAndSeekAgreeWithTheFile) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 3.0);
  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.mp3"), {"-c:a", "libmp3lame"}));
  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.ogg"), {"-c:a", "libvorbis"}));
  for (const char* name : {"t.wav", "t.mp3", "t.ogg"}) {
    SCOPED_TRACE(name);
    HSTREAM h = BASS_StreamCreateFile(0, dir.file(name).c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    QWORD len = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, len), 3.0, 0.06);
    EXPECT_EQ(len % 4, 0u);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(h, 1.5), QWORD(1.5 * 44100) * 4);
    // What a failed length or position returns is no position.
    EXPECT_LT(BASS_ChannelBytes2Seconds(h, QWORD(-1)), 0.0);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(h, 1e300), QWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), 0u);
    QWORD fileLen = BASS_StreamGetFilePosition(h, BASS_FILEPOS_END);
    EXPECT_EQ(fileLen, QWORD(std::filesystem::file_size(dir.file(name))));

    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    ASSERT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(h, 0) > 0; }, 2000));
    QWORD target = BASS_ChannelSeconds2Bytes(h, 2.0);
    ASSERT_TRUE(BASS_ChannelSetPosition(h, target, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), target);
    // Position moves on at real speed from there.
    Sleep(300);
    double at = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, 0));
    EXPECT_GT(at, 2.05);
    EXPECT_LT(at, 2.8);
    EXPECT_FALSE(BASS_ChannelSetPosition(h, len + 4000000, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    BASS_StreamFree(h);
  }
}

TEST_F(BassTest, PauseHoldsThePositionAndPlayResumes) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 3.0);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  Sleep(200);
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
  ASSERT_TRUE(BASS_ChannelPause(h));
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PAUSED));
  QWORD p = BASS_ChannelGetPosition(h, 0);
  EXPECT_GT(p, 0u);
  Sleep(200);
  EXPECT_EQ(BASS_ChannelGetPosition(h, 0), p);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  ASSERT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(h, 0) > p; }, 2000));
  ASSERT_TRUE(BASS_ChannelStop(h));
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
  ASSERT_TRUE(BASS_ChannelPlay(h, 1));
  EXPECT_LT(BASS_ChannelGetPosition(h, 0), BASS_ChannelSeconds2Bytes(h, 0.1));
}

TEST_F(BassTest, EndSyncFiresOnceOnALibraryThreadAfterTheLastSample) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 0.6);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  ASSERT_NE(h, 0u);
  EndLog log;
  ASSERT_NE(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, CALLBACK_End, &log), 0u);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  ASSERT_TRUE(WaitFor([&] { std::lock_guard<std::mutex> lk(log.m); return !log.channels.empty(); }, 3000));
  Sleep(400);
  std::lock_guard<std::mutex> lk(log.m);
  ASSERT_EQ(log.channels.size(), 1u);
  EXPECT_EQ(log.channels[0], h);
  EXPECT_NE(log.threads[0], std::this_thread::get_id());
  EXPECT_EQ(log.position, BASS_ChannelGetLength(h, 0));
  // The dummy output plays at real speed: not before 0.6 s of sound went out.
  EXPECT_GE(std::chrono::duration<double>(log.at - start).count(), 0.58);
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
  // The stream stays after its end and plays again from the start.
  EXPECT_TRUE(BASS_ChannelPlay(h, 0));
  EXPECT_LT(BASS_ChannelGetPosition(h, 0), BASS_ChannelSeconds2Bytes(h, 0.2));
}

TEST_F(BassTest, FreeingFromTheEndSyncAndWhileItRuns) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 0.2);
  struct Ctx { std::atomic<int> calls{0}; std::atomic<bool> release{false}; } ctx;
  SYNCPROC slow = [](HSYNC, DWORD ch, DWORD, void* user) {
    auto* c = static_cast<Ctx*>(user);
    ++c->calls;
    for (int i = 0; i < 400 && !c->release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    BASS_StreamFree(ch);  // may already be gone
  };
  HSTREAM a = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  HSTREAM b = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  BASS_ChannelSetSync(a, BASS_SYNC_END, 0, slow, &ctx);
  BASS_ChannelSetSync(b, BASS_SYNC_END, 0, slow, &ctx);
  BASS_ChannelPlay(a, 0);
  BASS_ChannelPlay(b, 0);
  ASSERT_TRUE(WaitFor([&] { return ctx.calls > 0; }, 3000));
  // The callback runs: freeing both from here must not wait for it.
  auto t0 = std::chrono::steady_clock::now();
  BASS_StreamFree(a);
  BASS_StreamFree(b);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.5);
  ctx.release = true;
  Sleep(100);
  EXPECT_TRUE(BASS_Free());
}

TEST_F(BassTest, FreeingTheLibraryFromAnEndSync) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 0.2);
  struct Ctx { std::atomic<int> calls{0}; std::atomic<BOOL> freed{0}; } ctx;
  SYNCPROC proc = [](HSYNC, DWORD, DWORD, void* user) {
    auto* c = static_cast<Ctx*>(user);
    ++c->calls;
    c->freed = BASS_Free();
  };
  HSTREAM a = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  BASS_ChannelSetSync(a, BASS_SYNC_END, 0, proc, &ctx);
  BASS_ChannelSetSync(a, BASS_SYNC_END, 0, proc, &ctx);  // not called: freed by the first
  ASSERT_TRUE(BASS_ChannelPlay(a, 0));
  ASSERT_TRUE(WaitFor([&] { return ctx.freed != 0; }, 3000));
  Sleep(100);
  EXPECT_EQ(ctx.calls, 1);
  EXPECT_FALSE(BASS_ChannelPlay(a, 0));
  Init();
}

TEST_F(BassTest, SpectrumPeaksAtTheToneBinAndSilenceIsZero) {
  Init();
  // 44100 * 16 / 1024 = 689.06 Hz sits on the centre of bin 16.
  WriteToneWav(dir.file("t.wav"), 44100.0 * 16 / 1024, 2.0, 44100, 2, 1.0);
  WriteToneWav(dir.file("s.wav"), 0, 2.0, 44100, 2, 0.0);
  HSTREAM t = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  HSTREAM s = BASS_StreamCreateFile(0, dir.file("s.wav").c_str(), 0, 0, 0);
  ASSERT_TRUE(BASS_ChannelPlay(t, 0));
  ASSERT_TRUE(BASS_ChannelPlay(s, 0));
  ASSERT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(t, 0) > BASS_ChannelSeconds2Bytes(t, 0.1) &&
                                   BASS_ChannelGetPosition(s, 0) > BASS_ChannelSeconds2Bytes(s, 0.1); }, 3000));
  float fft[513] = {};
  ASSERT_EQ(BASS_ChannelGetData(t, fft, BASS_DATA_FFT1024), 512u * sizeof(float));
  int peak = 0;
  for (int i = 1; i < 512; ++i)
    if (fft[i] > fft[peak]) peak = i;
  EXPECT_EQ(peak, 16);
  EXPECT_NEAR(fft[16], 1.0f, 0.05f);
  EXPECT_LT(fft[30], 0.01f);
  EXPECT_EQ(fft[512], 0.0f);
  float quiet[512];
  ASSERT_EQ(BASS_ChannelGetData(s, quiet, BASS_DATA_FFT1024), 512u * sizeof(float));
  for (float v : quiet) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(BASS_ChannelGetLevel(s), 0u);
}

TEST_F(BassTest, SampleDataIsTheLatestStereoOutput) {
  Init();
  // Left loud, right quiet: the left sample is the low half of each word.
  std::vector<int16_t> pcm(44100 * 2 * 2);
  for (size_t i = 0; i < pcm.size() / 2; ++i) {
    pcm[2 * i] = 20000;
    pcm[2 * i + 1] = -1000;
  }
  WriteToneWav(dir.file("t.wav"), 0, 2.0);  // header of the right size, then our samples
  std::string bytes = fixtures::ReadBytes(dir.file("t.wav")).substr(0, 44);
  bytes.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  fixtures::WriteBytes(dir.file("t.wav"), bytes);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  Sleep(300);
  uint32_t words[2049] = {};
  ASSERT_EQ(BASS_ChannelGetData(h, words, 2048), 2048u);
  EXPECT_EQ(words[0], uint32_t(uint16_t(20000)) | (uint32_t(uint16_t(-1000)) << 16));
  EXPECT_EQ(words[511], words[0]);
  EXPECT_EQ(words[512], 0u);
  DWORD level = BASS_ChannelGetLevel(h);
  EXPECT_EQ(level & 0xFFFF, 20000u);
  EXPECT_EQ(level >> 16, 1000u);
}

TEST_F(BassTest, LevelFollowsTheVolume) {
  Init();
  WriteToneWav(dir.file("t.wav"), 441, 3.0, 44100, 2, 0.8);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("t.wav").c_str(), 0, 0, 0);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  Sleep(200);
  DWORD full = BASS_ChannelGetLevel(h) & 0xFFFF;
  EXPECT_NEAR(double(full), 0.8 * 32767, 300);
  ASSERT_TRUE(BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.25f));
  float v = 0;
  ASSERT_TRUE(BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &v));
  EXPECT_FLOAT_EQ(v, 0.25f);
  Sleep(200);
  DWORD quarter = BASS_ChannelGetLevel(h) & 0xFFFF;
  EXPECT_NEAR(double(quarter), full / 4.0, 150);
  BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f);
  Sleep(200);
  EXPECT_EQ(BASS_ChannelGetLevel(h), 0u);
  BASS_ChannelPause(h);
  EXPECT_EQ(BASS_ChannelGetLevel(h), DWORD(-1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
}
