// Version, device, settings, errors and opening files of every kind through the C interface.
#include "BassTest.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using fixtures::WriteToneWav;

TEST_F(BassTest, VersionAndDeviceLifecycle) {
  // The high 16 bits of the version word hold the major and minor numbers.
  EXPECT_EQ(BASS_GetVersion() >> 16, 0x0204u);
  EXPECT_FALSE(BASS_Start());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  // -1 in Init selects the default device; device 7 must be refused with the device code.
  EXPECT_FALSE(BASS_Init(7, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  Init();
  // A successful call resets the thread's error code to OK.
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
  WriteToneWav(dir.file("a.wav"), 440, 0.5);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("a.wav").c_str(), 0, 0, 0);
  // After Stop, playing fails with the start code until Start is called again.
  EXPECT_TRUE(BASS_Stop());
  EXPECT_FALSE(BASS_ChannelPlay(h, 0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_START);
  EXPECT_TRUE(BASS_Start());
  EXPECT_TRUE(BASS_ChannelPlay(h, 0));
  EXPECT_TRUE(BASS_SetVolume(0.5f));
  EXPECT_FLOAT_EQ(BASS_GetVolume(), 0.5f);
  EXPECT_TRUE(BASS_Free());
  // Nothing is initialised any more, so a second Free fails; the following Init is freed again by
  // TearDown.
  EXPECT_FALSE(BASS_Free());
  // A second life works like the first.
  Init();
}

TEST_F(BassTest, NoOutputDriverFailsWithCode) {
  // Overrides the dummy driver SetUp chose; with Init failed, opening a file reports the init code
  // rather than a file error.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DRIVER);
  EXPECT_EQ(BASS_StreamCreateFile(0, "x.wav", 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

TEST_F(BassTest, NetworkSettingsRoundTrip) {
  // Settings are set and read back without Init.
  EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1));
  EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0));
  EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 2000));
  EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_NET_PLAYLIST), 1u);
  EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_NET_PREBUF), 0u);
  EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_NET_TIMEOUT), 2000u);
  EXPECT_FALSE(BASS_SetConfig(9999, 1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
}

// The failed open leaves FILEOPEN on this thread only: the new thread reads OK before its own
// failing call, and its failure does not change the main thread's code.
TEST_F(BassTest, ErrorCodeIsPerThread) {
  Init();
  EXPECT_EQ(BASS_StreamCreateFile(0, dir.file("missing.wav").c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
  int other = -2;
  std::thread t([&] {
    other = BASS_ErrorGetCode();
    BASS_StreamFree(12345);
  });
  t.join();
  EXPECT_EQ(other, BASS_OK);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

TEST_F(BassTest, FreeAcceptsZeroStaleAndDoubleFree) {
  Init();
  // Zero and an invented handle both fail with the handle code.
  EXPECT_FALSE(BASS_StreamFree(0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_FALSE(BASS_StreamFree(0xDEADBEEF));
  WriteToneWav(dir.file("a.wav"), 440, 0.5);
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("a.wav").c_str(), 0, 0, 0);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  EXPECT_TRUE(BASS_StreamFree(h));
  // Once freed, the handle is stale: freeing and playing fail, and Bytes2Seconds returns a
  // negative value.
  EXPECT_FALSE(BASS_StreamFree(h));
  EXPECT_FALSE(BASS_ChannelPlay(h, 0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_LT(BASS_ChannelBytes2Seconds(h, 1000), 0.0);
}

// Every broken input fails with a code or plays what it can; none crashes or hangs.
TEST_F(BassTest, BrokenFilesFailCleanly) {
  Init();
  WriteToneWav(dir.file("tone.wav"), 440, 1.0);
  ASSERT_TRUE(fixtures::Encode(dir.file("tone.wav"), dir.file("tone.mp3"),
                               {"-c:a", "libmp3lame", "-b:a", "128k"}));
  std::string mp3 = fixtures::ReadBytes(dir.file("tone.mp3"));
  // The first third of the MP3, so the file ends mid-stream and is still expected to open.
  fixtures::WriteBytes(dir.file("cut.mp3"), mp3.substr(0, mp3.size() / 3));
  std::string garbage;
  for (int i = 0; i < 50000; ++i) garbage += char((i * 7919) ^ (i >> 3));
  fixtures::WriteBytes(dir.file("garbage.mp3"), garbage);
  fixtures::WriteBytes(dir.file("empty.wav"), "");
  // 30 bytes stop inside the 44-byte header WriteToneWav writes.
  fixtures::WriteBytes(dir.file("header.wav"), fixtures::ReadBytes(dir.file("tone.wav")).substr(0, 30));
  // A folder with a file name must fail at opening, not as a format error.
  std::filesystem::create_directory(dir.file("folder.mp3"));

  struct Case { const char* name; bool opens; int code; };
  const Case cases[] = {
      {"garbage.mp3", false, BASS_ERROR_FILEFORM}, {"empty.wav", false, BASS_ERROR_FILEFORM},
      {"header.wav", false, BASS_ERROR_FILEFORM},  {"folder.mp3", false, BASS_ERROR_FILEOPEN},
      {"nothing.mp3", false, BASS_ERROR_FILEOPEN}, {"cut.mp3", true, BASS_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HSTREAM h = BASS_StreamCreateFile(0, dir.file(c.name).c_str(), 0, 0, 0);
    EXPECT_EQ(h != 0, c.opens);
    if (!c.opens) {
      EXPECT_EQ(BASS_ErrorGetCode(), c.code);
    }
    if (!h) continue;
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    // A seek to 0.9 s may lie past what the cut file holds, so the position code is accepted as
    // well as success.
    EXPECT_TRUE(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 0.9), BASS_POS_BYTE) ||
                BASS_ErrorGetCode() == BASS_ERROR_POSITION);
    // Playback must stop by itself within 3 s, whatever the damage.
    EXPECT_TRUE(WaitFor([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 3000));
    EXPECT_TRUE(BASS_StreamFree(h));
  }
}

// Files damaged in the middle (bytes overwritten, a piece cut out) fail with the format
// code or decode to an end in bounded time.
TEST_F(BassTest, DamagedMiddlesDecodeToAnEnd) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 2.0);
  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.mp3"), {"-c:a", "libmp3lame"}));
  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.ogg"), {"-c:a", "libvorbis"}));
  for (const char* name : {"t.wav", "t.mp3", "t.ogg"}) {
    const std::string good = fixtures::ReadBytes(dir.file(name));
    for (int kind = 0; kind < 2; ++kind) {
      SCOPED_TRACE(std::string(name) + (kind ? " cut" : " overwritten"));
      std::string bad = good;
      // Damage starts a third of the way in and spans a quarter of the file: the 2 s WAV of 352844
      // bytes is hit from byte 117614 over 88211 bytes.
      const size_t at = good.size() / 3, n = good.size() / 4;
      if (kind == 0)
        for (size_t i = at; i < at + n; ++i) bad[i] = char((i * 2654435761u) >> 13);
      else
        bad.erase(at, n);
      // The kind digit keeps the two damaged copies apart, e.g. bad-0t.wav and bad-1t.wav.
      const std::string file = dir.file(std::string("bad-") + char('0' + kind) + name);
      fixtures::WriteBytes(file, bad);
      // A decode-only stream lets ChannelGetData pull samples without the output device.
      HSTREAM h = BASS_StreamCreateFile(0, file.c_str(), 0, 0, BASS_STREAM_DECODE);
      if (!h) {  // the damage hit what the format needs to open
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
        continue;
      }
      std::vector<char> buf(65536);
      QWORD total = 0;
      int reads = 0;
      // At most 2000 reads, so a decoder that never reaches the end fails the test instead of
      // hanging; DWORD(-1) marks the end or an error.
      for (; reads < 2000; ++reads) {
        DWORD got = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()));
        if (got == DWORD(-1)) break;
        total += got;
      }
      EXPECT_LT(reads, 2000);
      // 3 s of 44100 Hz stereo 16-bit is 529200 bytes, a bound above the 2 s source.
      EXPECT_LE(total, QWORD(3 * 44100 * 4));
      EXPECT_TRUE(BASS_StreamFree(h));
    }
  }
}

TEST_F(BassTest, ChineseNamesWithBlanksOpenInUtf8AndUtf16) {
  Init();
  // The name mixes CJK characters with blanks and brackets.
  const std::string name = "周杰伦 - 七里香 (live).wav";
  WriteToneWav(dir.file(name), 440, 0.3);
  std::string utf8 = dir.file(name);
  HSTREAM a = BASS_StreamCreateFile(0, utf8.c_str(), 0, 0, 0);
  ASSERT_NE(a, 0u) << BASS_ErrorGetCode();
  std::u16string utf16;
  // Each byte of the folder path becomes one UTF-16 unit, which equals the path for ASCII
  // characters; the file name follows as a true UTF-16 literal.
  for (char c : dir.path() + "/") utf16 += char16_t(static_cast<unsigned char>(c));
  utf16 += u"周杰伦 - 七里香 (live).wav";
  HSTREAM b = BASS_StreamCreateFile(0, utf16.c_str(), 0, 0, BASS_UNICODE);
  ASSERT_NE(b, 0u) << BASS_ErrorGetCode();
  EXPECT_EQ(BASS_ChannelGetLength(a, BASS_POS_BYTE), BASS_ChannelGetLength(b, BASS_POS_BYTE));
  // 0.3 s is 13230 frames of 4 bytes, 52920 bytes, as ToneSamples wrote them.
  EXPECT_EQ(BASS_ChannelGetLength(a, BASS_POS_BYTE), QWORD(0.3 * 44100) * 4);
  BASS_StreamFree(a);
  BASS_StreamFree(b);
}

// mp3, ogg (Vorbis), wav and aiff are built in; flac needs a plug-in.
TEST_F(BassTest, BuiltInFormatsOpenOthersNeedAPlugin) {
  Init();
  WriteToneWav(dir.file("t.wav"), 440, 1.0);
  struct Case { const char* name; std::vector<std::string> args; bool builtIn; };
  const Case cases[] = {
      {"t.mp3", {"-c:a", "libmp3lame"}, true},
      {"t.ogg", {"-c:a", "libvorbis"}, true},
      {"t.aif", {"-c:a", "pcm_s16be"}, true},
      {"t.mp2", {"-c:a", "mp2"}, true},
      {"t.flac", {"-c:a", "flac"}, false},
      {"t.m4a", {"-c:a", "aac"}, false},
      {"ogg-flac.ogg", {"-c:a", "flac"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file(c.name), c.args));
    HSTREAM h = BASS_StreamCreateFile(0, dir.file(c.name).c_str(), 0, 0, 0);
    EXPECT_EQ(h != 0, c.builtIn);
    if (!c.builtIn) {
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
    if (h) {
      // Every format that opens must report about one second, within 0.06 s.
      EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, BASS_POS_BYTE)), 1.0, 0.06);
      BASS_StreamFree(h);
    }
  }
}

namespace {

// A one-pattern ProTracker module: a looped square wave on channel 1, 64 rows at speed 6
// and 125 BPM, 7.68 seconds.
std::string TinyMod() {
  // A 20-byte title, then 31 sample headers of 30 bytes; the lengths in the first header count
  // 2-byte words, so 16 means 32 bytes.
  std::string m(20, '\0');
  m.replace(0, 4, "tone");
  for (int i = 0; i < 31; ++i) {
    std::string h(30, '\0');
    if (i == 0) {
      h[22] = 0; h[23] = 16;  // 32 bytes
      h[25] = 64;             // volume
      h[26] = 0; h[27] = 0;   // loop from 0
      h[28] = 0; h[29] = 16;  // over 32 bytes
    } else {
      h[29] = 1;
    }
    m += h;
  }
  // Song length of one position; the 128-entry order table is all zeros, so it plays pattern 0
  // only.
  m += char(1);
  m += char(127);
  m += std::string(128, '\0');
  m += "M.K.";
  // One pattern: 64 rows of 4 channels of 4 bytes.
  std::string pattern(64 * 4 * 4, '\0');
  const int period = 428;
  // The first cell plays sample 1: its number is split between the high nibble of byte 0 and the
  // high nibble of byte 2, with the period in the remaining 12 bits.
  pattern[0] = char(((1 & 0xF0)) | ((period >> 8) & 0x0F));
  pattern[1] = char(period & 0xFF);
  pattern[2] = char((1 & 0x0F) << 4);
  m += pattern;
  // The 32 sample bytes: 16 high then 16 low, one square-wave cycle that the loop repeats.
  for (int i = 0; i < 32; ++i) m += char(i < 16 ? 100 : -100);
  return m;
}

}  // namespace

TEST_F(BassTest, TrackerModulesAreBuiltIn) {
  Init();
  fixtures::WriteBytes(dir.file("tone.mod"), TinyMod());
  HSTREAM h = BASS_StreamCreateFile(0, dir.file("tone.mod").c_str(), 0, 0, 0);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  // 64 rows of 6 ticks, each tick 2.5/125 = 0.02 s at 125 BPM, gives 7.68 s.
  EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, 0)), 7.68, 0.1);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  // The low word of the level is the left channel; it must pass 1000 within 2 s of starting.
  EXPECT_TRUE(WaitFor([&] { DWORD l = BASS_ChannelGetLevel(h); return l != DWORD(-1) && (l & 0xFFFF) > 1000; }, 2000));
}

// Opening threads meet a library being freed and set up again: each open either fails
// with the init code or gives a stream that frees; nothing crashes.
TEST_F(BassTest, OpensRaceWithFree) {
  WriteToneWav(dir.file("a.wav"), 440, 0.2);
  Init();
  std::atomic<bool> stop{false};
  std::vector<std::thread> openers;
  // Three threads each open and free up to 200 times while the main thread frees and sets up the
  // library ten times, 5 ms apart.
  for (int i = 0; i < 3; ++i)
    openers.emplace_back([&] {
      for (int n = 0; n < 200 && !stop; ++n) {
        HSTREAM h = BASS_StreamCreateFile(0, dir.file("a.wav").c_str(), 0, 0, 0);
        if (h)
          BASS_StreamFree(h);
        else
          EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
      }
    });
  for (int i = 0; i < 10; ++i) {
    Sleep(5);
    EXPECT_TRUE(BASS_Free());
    Init();
  }
  // Ends the openers early once the main loop is done; the last Init is freed by TearDown.
  stop = true;
  for (auto& t : openers) t.join();
}
