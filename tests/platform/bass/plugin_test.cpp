// Plug-ins: loading, their formats, streams of the further audio types, unloading.
#include "BassTest.h"

#include <atomic>
#include <cstring>
#include <filesystem>

using fixtures::WriteToneWav;

namespace {

// Fixture in which every test starts with the engine initialised and a one-second 440 Hz WAV at
// t.wav, which Make re-encodes into each further format.
class PluginTest : public BassTest {
 protected:
  void SetUp() override {
    BassTest::SetUp();
    Init();
    WriteToneWav(dir.file("t.wav"), 440, 1.0);
  }
  void TearDown() override {
    // A handle of 0 unloads every plug-in, so one that a test loaded, or failed to free after an
    // assertion, does not leak into the next test; FlacNeedsThePluginAndPlaysWithIt depends on
    // this to see FILEFORM before its own load.
    BASS_PluginFree(0);
    BassTest::TearDown();
  }
  // A failed encode is only an expectation tagged with the name, and the path comes back anyway,
  // so the later open reports its own error.
  std::string Make(const std::string& name, const std::vector<std::string>& args) {
    std::string p = dir.file(name);
    EXPECT_TRUE(fixtures::Encode(dir.file("t.wav"), p, args)) << name;
    return p;
  }
};

TEST_F(PluginTest, FlacNeedsThePluginAndPlaysWithIt) {
  std::string flac = Make("t.flac", {"-c:a", "flac"});
  // The plug-in is not loaded yet, so FLAC is not recognised and the open fails with FILEFORM.
  EXPECT_EQ(BASS_StreamCreateFile(0, flac.c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);

  HPLUGIN p = BASS_PluginLoad(ZOLTA_PLUGIN_PATH, 0);
  ASSERT_NE(p, 0u) << BASS_ErrorGetCode();
  HSTREAM h = BASS_StreamCreateFile(0, flac.c_str(), 0, 0, 0);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  // One second of 16-bit stereo at 44100 Hz: 44100 frames × 2 channels × 2 bytes = 176400 bytes.
  EXPECT_EQ(BASS_ChannelGetLength(h, 0), QWORD(44100) * 4);
  EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END),
            QWORD(std::filesystem::file_size(flac)));
  // Starting at 0.5 s leaves half the tone, so the end sync is due within the 3 s wait below.
  ASSERT_TRUE(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 0.5), 0));
  std::atomic<int> ends{0};
  BASS_ChannelSetSync(h, BASS_SYNC_END, 0,
                      [](HSYNC, DWORD, DWORD, void* u) { ++*static_cast<std::atomic<int>*>(u); }, &ends);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  Sleep(150);
  // Lossless: what plays is the tone itself.
  DWORD level = BASS_ChannelGetLevel(h);
  // The low word of the level is the left channel's peak; the tone is at half of full scale, so
  // 0.5 × 32767 ≈ 16383, within 2.
  EXPECT_NEAR(double(level & 0xFFFF), 0.5 * 32767, 2);
  ASSERT_TRUE(WaitFor([&] { return ends > 0; }, 3000));
  EXPECT_EQ(BASS_ChannelGetPosition(h, 0), QWORD(44100) * 4);

  // Unloading stops new streams; the open one keeps the plug-in until it is freed.
  EXPECT_TRUE(BASS_PluginFree(p));
  // After unloading, a new FLAC stream cannot be created.
  EXPECT_EQ(BASS_StreamCreateFile(0, flac.c_str(), 0, 0, 0), 0u);
  // A restart flag of 1 plays from the start; the stream still decodes because it holds the
  // plug-in until it is freed.
  EXPECT_TRUE(BASS_ChannelPlay(h, 1));
  Sleep(100);
  EXPECT_GT(BASS_ChannelGetPosition(h, 0), 0u);
  EXPECT_TRUE(BASS_StreamFree(h));
}

TEST_F(PluginTest, FormatsAreListedInOrder) {
  // A bare name is looked for in the program's own folder first.
  const std::u16string name = u"b_ffmpeg.so";
  // BASS_UNICODE makes the engine read the path as UTF-16, so the char16_t buffer is passed
  // through a char pointer.
  HPLUGIN p = BASS_PluginLoad(reinterpret_cast<const char*>(name.c_str()), BASS_UNICODE);
  ASSERT_NE(p, 0u) << BASS_ErrorGetCode();
  const BASS_PLUGININFO* info = BASS_PluginGetInfo(p);
  ASSERT_NE(info, nullptr);
  // Only the upper 16 bits of the version are pinned.
  EXPECT_EQ(info->version >> 16, 0x0204u);
  std::string patterns;
  for (DWORD i = 0; i < info->formatc; ++i) {
    EXPECT_NE(info->formats[i].name, nullptr);
    // Each format adds a leading ';', so the expected string starts with one and fixes the order
    // of the formats.
    patterns += std::string(";") + info->formats[i].exts;
  }
  EXPECT_EQ(patterns,
            ";*.flac;*.fla;*.aac;*.m4a;*.mp4;*.ac3;*.ape;*.tta;*.wma;*.wv;*.opus");
  // Loading the same plug-in again gives no second handle and fails with BASS_ERROR_ALREADY.
  EXPECT_EQ(BASS_PluginLoad(reinterpret_cast<const char*>(name.c_str()), BASS_UNICODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
  EXPECT_TRUE(BASS_PluginFree(p));
  // Once freed, the handle is invalid: there is no info and a second free fails.
  EXPECT_EQ(BASS_PluginGetInfo(p), nullptr);
  EXPECT_FALSE(BASS_PluginFree(p));
}

TEST_F(PluginTest, FilesThatAreNoPluginFailToLoad) {
  fixtures::WriteBytes(dir.file("b_text.so"), "not a library");
  struct Case { std::string file; int code; };
  // A missing file and a text file cannot be loaded as libraries at all (FILEOPEN), while a real
  // shared library without the plug-in entry point gives FILEFORM.
  const Case cases[] = {
      {dir.file("b_none.so"), BASS_ERROR_FILEOPEN},
      {dir.file("b_text.so"), BASS_ERROR_FILEOPEN},
      {"libm.so.6", BASS_ERROR_FILEFORM},  // a library without our entry point
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(BASS_PluginLoad(c.file.c_str(), 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), c.code);
  }
}

TEST_F(PluginTest, FurtherTypesOpenThroughThePlugin) {
  ASSERT_NE(BASS_PluginLoad(ZOLTA_PLUGIN_PATH, 0), 0u);
  struct Case { const char* name; std::vector<std::string> args; };
  const Case cases[] = {
      {"t.m4a", {"-c:a", "aac"}},         {"t.aac", {"-c:a", "aac", "-f", "adts"}},
      {"t.ac3", {"-c:a", "ac3"}},         {"t.tta", {"-c:a", "tta"}},
      {"t.wma", {"-c:a", "wmav2"}},       {"t.wv", {"-c:a", "wavpack"}},
      {"t.opus", {"-c:a", "libopus"}},    {"alac.m4a", {"-c:a", "alac"}},
      {"ogg-flac.ogg", {"-c:a", "flac"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = Make(c.name, c.args);
    HSTREAM h = BASS_StreamCreateFile(0, f.c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    // Lossy encoders pad the start and end, hence the 0.1 s tolerance around one second.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, 0)), 1.0, 0.1);
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    // A peak above 10000 (the tone peaks near 16383) shows that decoded sound reaches the output.
    EXPECT_TRUE(WaitFor([&] { return (BASS_ChannelGetLevel(h) & 0xFFFF) > 10000; }, 2000));
    // Freed in each pass so that only one stream is open at a time.
    BASS_StreamFree(h);
  }
  // Still no format of any kind for a garbage file.
  fixtures::WriteBytes(dir.file("x.flac"), std::string(3000, '\x17'));
  // The .flac extension alone does not pick a decoder: 3000 repeated bytes match no format.
  EXPECT_EQ(BASS_StreamCreateFile(0, dir.file("x.flac").c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
}

}  // namespace
