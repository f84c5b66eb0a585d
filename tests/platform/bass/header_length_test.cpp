// Streams opened for their length on the file's header alone (BASS_STREAM_HEADERLENGTH):
// the same length, rate, channels and samples as a probed open, for every kind of file.
#include "BassTest.h"

#include <string>
#include <vector>

using fixtures::Encode;
using fixtures::WriteToneWav;

namespace {

struct Kind {
  const char* name;
  std::vector<std::string> args;  // ffmpeg's, from the tone
  // The header gives rate, channels and length where the probe reads on into the audio
  // (WAV, AIFF); a probed Ogg file has read no further than its header either.
  bool readsLess;
};

const Kind kKinds[] = {
    {"s16.wav", {}, true},
    {"mono22.wav", {"-ac", "1", "-ar", "22050"}, true},
    {"u8.wav", {"-c:a", "pcm_u8"}, true},
    {"s24.wav", {"-c:a", "pcm_s24le"}, true},
    {"f32.wav", {"-c:a", "pcm_f32le", "-ar", "48000"}, true},
    {"s16.aiff", {}, true},
    {"vorbis.ogg", {"-c:a", "libvorbis"}, false},
    {"cbr.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, false},
    {"vbr.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}, false},
    {"noinfo.mp3", {"-c:a", "libmp3lame", "-b:a", "96k", "-write_xing", "0"}, false},
    {"layer2.mp2", {"-c:a", "mp2"}, false},
    {"lossless.flac", {}, false},
    {"aac.m4a", {"-c:a", "aac"}, false},
};

class HeaderLengthTest : public BassTest {
 protected:
  void SetUp() override {
    BassTest::SetUp();
    Init();
    ASSERT_NE(BASS_PluginLoad(ZOLTA_PLUGIN_PATH, 0), 0u);
    // 7.3 s: no whole number of MP3 or AAC frames.
    WriteToneWav(dir.file("tone.wav"), 440, 7.3, 44100, 2);
  }
  void TearDown() override {
    BASS_PluginFree(0);
    BassTest::TearDown();
  }
  std::vector<char> Samples(HSTREAM h, size_t bytes) {
    std::vector<char> out(bytes);
    const DWORD got = BASS_ChannelGetData(h, out.data(), DWORD(bytes));
    out.resize(got == DWORD(-1) ? 0 : got);
    return out;
  }
};

TEST_F(HeaderLengthTest, SameLengthRateAndSamplesAsAProbedOpen) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const std::string file = dir.file(k.name);
    ASSERT_TRUE(Encode(dir.file("tone.wav"), file, k.args));
    const HSTREAM probed = BASS_StreamCreateFile(0, file.c_str(), 0, 0, BASS_STREAM_DECODE);
    const HSTREAM quick = BASS_StreamCreateFile(0, file.c_str(), 0, 0,
                                                BASS_STREAM_DECODE | BASS_STREAM_HEADERLENGTH);
    ASSERT_NE(probed, 0u) << BASS_ErrorGetCode();
    ASSERT_NE(quick, 0u) << BASS_ErrorGetCode();
    const QWORD length = BASS_ChannelGetLength(probed, BASS_POS_BYTE);
    EXPECT_NE(length, QWORD(-1));
    EXPECT_EQ(BASS_ChannelGetLength(quick, BASS_POS_BYTE), length);
    EXPECT_EQ(BASS_ChannelBytes2Seconds(quick, length), BASS_ChannelBytes2Seconds(probed, length));
    EXPECT_EQ(BASS_ChannelBytes2Seconds(quick, 1 << 20), BASS_ChannelBytes2Seconds(probed, 1 << 20));
    const QWORD quickAt = BASS_StreamGetFilePosition(quick, BASS_FILEPOS_CURRENT);
    const QWORD probedAt = BASS_StreamGetFilePosition(probed, BASS_FILEPOS_CURRENT);
    if (k.readsLess)
      EXPECT_LT(quickAt, probedAt);
    else
      EXPECT_EQ(quickAt, probedAt);
    const std::vector<char> first = Samples(probed, 65536);
    EXPECT_EQ(first.size(), 65536u);
    EXPECT_EQ(Samples(quick, 65536), first);
    BASS_StreamFree(quick);
    BASS_StreamFree(probed);
  }
}

// A header that names no length (a WAV written to a pipe) is probed as before.
TEST_F(HeaderLengthTest, AHeaderWithoutALengthIsProbed) {
  std::string wav = fixtures::ReadBytes(dir.file("tone.wav"));
  for (size_t at : {size_t(4), wav.find("data") + 4}) wav.replace(at, 4, "\xFF\xFF\xFF\xFF");
  fixtures::WriteBytes(dir.file("piped.wav"), wav);
  const std::string file = dir.file("piped.wav");
  const HSTREAM probed = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
  const HSTREAM quick = BASS_StreamCreateFile(0, file.c_str(), 0, 0, BASS_STREAM_HEADERLENGTH);
  ASSERT_NE(probed, 0u);
  ASSERT_NE(quick, 0u);
  EXPECT_EQ(BASS_ChannelGetLength(quick, BASS_POS_BYTE), BASS_ChannelGetLength(probed, BASS_POS_BYTE));
  EXPECT_EQ(BASS_StreamGetFilePosition(quick, BASS_FILEPOS_CURRENT),
            BASS_StreamGetFilePosition(probed, BASS_FILEPOS_CURRENT));
  BASS_StreamFree(quick);
  BASS_StreamFree(probed);
}

// What cannot be opened fails alike.
TEST_F(HeaderLengthTest, FailuresAreTheSame) {
  fixtures::WriteBytes(dir.file("text.wav"), std::string(4096, 'x'));
  for (const std::string& file : {dir.file("missing.wav"), dir.file("text.wav"), dir.path()}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0), 0u);
    const int probed = BASS_ErrorGetCode();
    EXPECT_EQ(BASS_StreamCreateFile(0, file.c_str(), 0, 0, BASS_STREAM_HEADERLENGTH), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), probed);
  }
}

}  // namespace
