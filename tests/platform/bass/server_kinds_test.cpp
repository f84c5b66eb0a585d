// Network streams from a server with byte ranges and from one without (a length but no
// Accept-Ranges, ranges ignored, as Python's http.server answers): the same file has the
// same length, size and bit rate from both, and seeks land where asked.
#include "BassTest.h"
#include "RawServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

using fixtures::RawServer;
using fixtures::WriteToneWav;

namespace {

class ServerKindsTest : public BassTest {
 protected:
  void SetUp() override {
    BassTest::SetUp();
    Init();
    WriteToneWav(dir.file("t.wav"), 440, 2.0);
    ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.mp3"), {"-c:a", "libmp3lame"}));
    for (const char* name : {"t.wav", "t.mp3"}) files_[name] = fixtures::ReadBytes(dir.file(name));
    ranged_.Get(R"(/(t\.\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Accept-Ranges", "bytes");
      res.set_content(files_[req.matches[1]], "audio/mpeg");
    });
    port_ = ranged_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { ranged_.listen_after_bind(); });
  }
  void TearDown() override {
    BASS_Free();
    ranged_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string RangedUrl(const std::string& name) {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
  }
  std::string PlainUrl(const std::string& name) { return plain_.Url("/" + name); }

  std::map<std::string, std::string> files_;
  httplib::Server ranged_;
  std::thread thread_;
  int port_ = 0;
  // The whole file from its start whatever the request asks for.
  RawServer plain_{[this](RawServer::Conn& c) {
    const std::string path = c.request.substr(c.request.find('/') + 1);
    const std::string name = path.substr(0, path.find(' '));
    const std::string& body = files_[name];
    c.Send(RawServer::Head((long long)body.size(), "audio/mpeg") + body);
  }};
};

// Bit rate in kbit/s as the engine derives it from the size and the length.
double Kbps(HSTREAM h) {
  const double seconds = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, BASS_POS_BYTE));
  return double(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END)) / (125.0 * seconds);
}

TEST_F(ServerKindsTest, LengthSizeAndBitRateAgreeWithAndWithoutRanges) {
  for (const char* name : {"t.wav", "t.mp3"}) {
    HSTREAM file = BASS_StreamCreateFile(0, dir.file(name).c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(file, 0u) << BASS_ErrorGetCode();
    const QWORD length = BASS_ChannelGetLength(file, BASS_POS_BYTE);
    ASSERT_NE(length, QWORD(-1));
    for (bool ranges : {true, false}) {
      SCOPED_TRACE(std::string(name) + (ranges ? " with ranges" : " without ranges"));
      const std::string url = ranges ? RangedUrl(name) : PlainUrl(name);
      HSTREAM h = BASS_StreamCreateURL(url.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
      ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
      EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), length);
      EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), QWORD(files_[name].size()));
      EXPECT_NEAR(Kbps(h), Kbps(file), 0.01);
      BASS_StreamFree(h);
    }
    BASS_StreamFree(file);
  }
}

// Forward and back within what has come: the samples after a seek are the file's own.
TEST_F(ServerKindsTest, SeeksWithoutRangesLandWhereAsked) {
  WriteToneWav(dir.file("t.wav"), 440, 56.0);
  files_["long.wav"] = fixtures::ReadBytes(dir.file("t.wav"));
  const std::string& wav = files_["long.wav"];
  HSTREAM h = BASS_StreamCreateURL(PlainUrl("long.wav").c_str(), 0, BASS_STREAM_DECODE, nullptr,
                                   nullptr);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  // The seeks stay within what has come: wait until the first 2 s are here.
  const QWORD needed = 44 + BASS_ChannelSeconds2Bytes(h, 2.0);
  for (int i = 0; i < 6000 && BASS_StreamGetFilePosition(h, BASS_FILEPOS_DOWNLOAD) < needed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_DOWNLOAD), needed);
  for (double at : {1.5, 0.25, 1.0}) {
    SCOPED_TRACE(at);
    const QWORD pos = BASS_ChannelSeconds2Bytes(h, at);
    ASSERT_TRUE(BASS_ChannelSetPosition(h, pos, BASS_POS_BYTE)) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), pos);
    char buf[4096];
    ASSERT_EQ(BASS_ChannelGetData(h, buf, sizeof buf), DWORD(sizeof buf));
    EXPECT_EQ(std::memcmp(buf, wav.data() + 44 + pos, sizeof buf), 0);
  }
  BASS_StreamFree(h);

  HSTREAM mp3 = BASS_StreamCreateURL(PlainUrl("t.mp3").c_str(), 0, BASS_STREAM_DECODE, nullptr,
                                     nullptr);
  ASSERT_NE(mp3, 0u) << BASS_ErrorGetCode();
  for (int i = 0; i < 6000 && BASS_StreamGetFilePosition(mp3, BASS_FILEPOS_DOWNLOAD) <
                                  BASS_StreamGetFilePosition(mp3, BASS_FILEPOS_END); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const QWORD pos = BASS_ChannelSeconds2Bytes(mp3, 1.5);
  ASSERT_TRUE(BASS_ChannelSetPosition(mp3, pos, BASS_POS_BYTE)) << BASS_ErrorGetCode();
  std::vector<char> rest(1 << 20);
  const DWORD got = BASS_ChannelGetData(mp3, rest.data(), DWORD(rest.size()));
  // Half a second of the two is left (the encoder's padding aside).
  EXPECT_NEAR(BASS_ChannelBytes2Seconds(mp3, got), 0.5, 0.06);
  BASS_StreamFree(mp3);
}

// A server without byte ranges that sends at its own pace: a seek past what has come is
// refused at once, instead of reading on to there on the caller's thread (the player's
// window) at the server's pace. The stream goes on where it was.
TEST_F(ServerKindsTest, SeekWithoutRangesPastWhatHasComeIsRefusedAtOnce) {
  WriteToneWav(dir.file("t.wav"), 440, 56.0);
  const std::string wav = fixtures::ReadBytes(dir.file("t.wav"));
  std::atomic<size_t> sent{0};
  RawServer slow([&](RawServer::Conn& c) {
    if (!c.Send(RawServer::Head((long long)wav.size(), "audio/wav"))) return;
    const size_t chunk = 1 << 16;
    for (size_t at = 0; at < wav.size(); at += chunk) {
      if (!c.Send(wav.substr(at, chunk))) return;
      sent += std::min(chunk, wav.size() - at);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // 3 MB/s
    }
  });
  HSTREAM h = BASS_StreamCreateURL(slow.Url("/t.wav").c_str(), 0, BASS_STREAM_DECODE, nullptr,
                                   nullptr);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  EXPECT_FALSE(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 55.0), BASS_POS_BYTE));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
  // The server had not sent that far when the seek came back.
  EXPECT_LT(sent.load(), wav.size() / 2);
  EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), 0u);
  char buf[4096];
  ASSERT_EQ(BASS_ChannelGetData(h, buf, sizeof buf), DWORD(sizeof buf));
  EXPECT_EQ(std::memcmp(buf, wav.data() + 44, sizeof buf), 0);
  BASS_StreamFree(h);
}

}  // namespace
