// Endless nonsense after or instead of audio: zero-filled files (as an unfinished download
// leaves them, made sparse so they cost no disk) and a server that sends zeros after an
// MP3 without end. Each opens and ends, or fails, after reading a bounded share of it.
#include "BassTest.h"
#include "RawServer.h"

#include <atomic>
#include <filesystem>
#include <fstream>

using fixtures::RawServer;
using fixtures::WriteToneWav;

namespace {

constexpr uint64_t kZeros = uint64_t(300) << 20;
// Far less than the zeros: what an open or a stream may read without finding audio.
constexpr uint64_t kBound = uint64_t(64) << 20;

// Bytes this process has read so far (files and sockets).
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// Reads a decode channel to its end; false when it gives more than limit bytes.
bool DecodesToAnEnd(HSTREAM h, uint64_t limit) {
  std::vector<char> buf(1 << 16);
  uint64_t total = 0;
  while (total <= limit) {
    DWORD got = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()));
    if (got == DWORD(-1)) return true;
    total += got;
  }
  return false;
}

class ZeroFillTest : public BassTest {
 protected:
  void SetUp() override {
    BassTest::SetUp();
    Init();
    ASSERT_NE(BASS_PluginLoad(ZOLTA_PLUGIN_PATH, 0), 0u);
  }
  void TearDown() override {
    BASS_PluginFree(0);
    BassTest::TearDown();
  }
  // A file of head followed by zeros up to size bytes, without disk blocks for them.
  std::string Sparse(const std::string& name, const std::string& head, uint64_t size) {
    const std::string path = dir.file(name);
    fixtures::WriteBytes(path, head);
    std::filesystem::resize_file(path, size);
    return path;
  }
};

TEST_F(ZeroFillTest, ZeroFilledFilesFailOrEndAfterABoundedRead) {
  for (const char* name : {"z.mp3", "z.mp2", "z.ac3"}) {
    SCOPED_TRACE(name);
    const std::string path = Sparse(name, "", kZeros);
    const uint64_t before = BytesRead();
    HSTREAM h = BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_STREAM_DECODE);
    if (h) {
      EXPECT_TRUE(DecodesToAnEnd(h, 1 << 20));
      BASS_StreamFree(h);
    } else {
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
    EXPECT_LT(BytesRead() - before, kBound);
  }
}

// A second of MP3, then zeros: it opens, plays its second and ends; a seek far into the
// zeros gives up or lands, and the stream ends after it all the same.
TEST_F(ZeroFillTest, ZerosAfterAValidHeadEndTheStreamAndBoundSeeks) {
  WriteToneWav(dir.file("t.wav"), 440, 1.0);
  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.mp3"),
                               {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0"}));
  const std::string path = Sparse("head.mp3", fixtures::ReadBytes(dir.file("t.mp3")), kZeros);
  for (bool seek : {false, true}) {
    SCOPED_TRACE(seek ? "seek into the zeros" : "from the start");
    const uint64_t before = BytesRead();
    HSTREAM h = BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    if (seek) {
      const QWORD len = BASS_ChannelGetLength(h, BASS_POS_BYTE);
      ASSERT_NE(len, QWORD(-1));
      const QWORD mid = len / 2 / 4 * 4;
      if (!BASS_ChannelSetPosition(h, mid, BASS_POS_BYTE)) {
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
      }
    }
    EXPECT_TRUE(DecodesToAnEnd(h, QWORD(2 * 44100 * 4)));
    EXPECT_LT(BytesRead() - before, kBound);
    BASS_StreamFree(h);
  }
}

TEST_F(ZeroFillTest, ServerSendingZerosWithoutEndAfterAnMp3) {
  WriteToneWav(dir.file("t.wav"), 440, 1.0);
  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.mp3"), {"-c:a", "libmp3lame"}));
  const std::string mp3 = fixtures::ReadBytes(dir.file("t.mp3"));
  std::atomic<uint64_t> sent{0};
  RawServer server([&](RawServer::Conn& c) {
    if (!c.Send(RawServer::Head(-1, "audio/mpeg") + mp3)) return;
    const std::string zeros(1 << 16, '\0');
    while (sent < kZeros && c.Send(zeros)) sent += zeros.size();
  });
  HSTREAM h = BASS_StreamCreateURL(server.Url("/radio.mp3").c_str(), 0, BASS_STREAM_DECODE,
                                   nullptr, nullptr);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  EXPECT_TRUE(DecodesToAnEnd(h, QWORD(2 * 44100 * 4)));
  // The stream has stopped taking zeros long before the server ran out of them.
  EXPECT_LT(sent.load(), kBound);
  BASS_StreamFree(h);
}

}  // namespace
