// WAV headers with fields no real file has (sample rates of 2^24 and 2^31 - 1 Hz, hundreds
// of channels, an RF64 sample count of 2^62) fail to open, from a file and from a server;
// sound headers of the same kinds still open with their length.
#include "BassTest.h"
#include "RawServer.h"

#include <map>

using fixtures::RawServer;

namespace {

struct WavFields {
  uint16_t channels = 2;
  uint32_t rate = 44100;
  bool rf64 = false;
  uint64_t rf64Samples = 0;  // the ds64 chunk's sample count; 0: what the data holds
  uint64_t rf64Data = 0;     // the ds64 chunk's data size; 0: the real one
};

std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

// A 16-bit PCM file with frames of silence.
std::string MakeWav(const WavFields& f, uint32_t frames) {
  const uint32_t block = uint32_t(f.channels) * 2;
  const std::string data(size_t(frames) * block, '\0');
  const std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(f.channels, 2) + Le(f.rate, 4) +
                          Le(uint64_t(f.rate) * block, 4) + Le(block, 2) + Le(16, 2);
  if (!f.rf64)
    return "RIFF" + Le(36 + data.size(), 4) + "WAVE" + fmt + "data" + Le(data.size(), 4) + data;
  const std::string ds64 = "ds64" + Le(28, 4) + Le(72 + data.size(), 8) +
                           Le(f.rf64Data ? f.rf64Data : data.size(), 8) +
                           Le(f.rf64Samples ? f.rf64Samples : frames, 8) + Le(0, 4);
  return "RF64" + Le(0xFFFFFFFF, 4) + "WAVE" + ds64 + fmt + "data" + Le(0xFFFFFFFF, 4) + data;
}

class WavHeaderTest : public BassTest {
 protected:
  void SetUp() override {
    BassTest::SetUp();
    Init();
  }
  // Serves served_[name] at /name, without byte ranges.
  std::map<std::string, std::string> served_;
  RawServer server_{[this](RawServer::Conn& c) {
    const std::string path = c.request.substr(c.request.find('/') + 1);
    const std::string& body = served_[path.substr(0, path.find(' '))];
    c.Send(RawServer::Head((long long)body.size(), "audio/wav") + body);
  }};
};

TEST_F(WavHeaderTest, FieldsNoRealFileHasFailTheOpen) {
  struct Case { const char* name; WavFields f; };
  const Case cases[] = {
      {"rate-2p24", {2, 16777216}},
      {"rate-2p31", {2, 2147483647}},
      {"rate-2p30", {1, 1u << 30}},
      {"channels-300", {300, 44100}},
      {"channels-65535", {65535, 44100}},
      {"rf64-2p62-samples", {2, 44100, true, uint64_t(1) << 62, uint64_t(1) << 62}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = MakeWav(c.f, 20);
    const std::string name = std::string(c.name) + ".wav";
    fixtures::WriteBytes(dir.file(name), bytes);
    served_[name] = bytes;
    for (DWORD flags : {DWORD(0), DWORD(BASS_STREAM_DECODE)}) {
      HSTREAM h = BASS_StreamCreateFile(0, dir.file(name).c_str(), 0, 0, flags);
      EXPECT_EQ(h, 0u) << "length " << BASS_ChannelGetLength(h, BASS_POS_BYTE);
      const int code = BASS_ErrorGetCode();
      EXPECT_TRUE(code == BASS_ERROR_FORMAT || code == BASS_ERROR_FILEFORM) << code;
      BASS_StreamFree(h);
    }
    HSTREAM h = BASS_StreamCreateURL(server_.Url("/" + name).c_str(), 0, 0, nullptr, nullptr);
    EXPECT_EQ(h, 0u);
    const int code = BASS_ErrorGetCode();
    EXPECT_TRUE(code == BASS_ERROR_FORMAT || code == BASS_ERROR_FILEFORM) << code;
    BASS_StreamFree(h);
  }
}

TEST_F(WavHeaderTest, SoundHeadersOfTheSameKindsOpen) {
  struct Case { const char* name; WavFields f; uint32_t frames; };
  const Case cases[] = {
      {"mono-8000", {1, 8000}, 8000},
      {"stereo-192000", {2, 192000}, 19200},
      {"surround-6", {6, 48000}, 4800},
      {"rf64", {2, 44100, true}, 4410},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".wav";
    const std::string bytes = MakeWav(c.f, c.frames);
    fixtures::WriteBytes(dir.file(name), bytes);
    served_[name] = bytes;
    HSTREAM file = BASS_StreamCreateFile(0, dir.file(name).c_str(), 0, 0, 0);
    HSTREAM url = BASS_StreamCreateURL(server_.Url("/" + name).c_str(), 0, 0, nullptr, nullptr);
    for (HSTREAM h : {file, url}) {
      ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
      // More than two channels are mixed down to stereo.
      const QWORD chans = c.f.channels > 2 ? 2 : c.f.channels;
      EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), QWORD(c.frames) * 2 * chans);
      EXPECT_TRUE(BASS_StreamFree(h));
    }
  }
}

}  // namespace
