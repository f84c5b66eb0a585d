// Formats that open further addresses themselves (FFmpeg's concat scripts, HLS and DASH
// play lists, SDP descriptions) are refused at once, from files, through the plug-in and
// from servers: nothing they name is opened.
#include "BassTest.h"
#include "RawServer.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <map>
#include <mutex>

using fixtures::DeadListener;
using fixtures::RawServer;

namespace {

// Times file is opened while f runs. Reads are watched too, so that opens that follow
// each other are not merged into one event.
int CountOpens(const std::string& file, const std::function<void()>& f) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_GE(inotify_add_watch(fd, file.c_str(), IN_OPEN | IN_ACCESS), 0);
  f();
  int opens = 0;
  alignas(inotify_event) char buf[65536];
  for (int i = 0; i < 10000; ++i) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      auto* e = reinterpret_cast<inotify_event*>(buf + at);
      if (e->mask & IN_Q_OVERFLOW) opens = INT_MAX / 2;
      if (e->mask & IN_OPEN) ++opens;
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
  close(fd);
  return opens;
}

class ForeignFormatsTest : public BassTest {
 protected:
  void SetUp() override {
    BassTest::SetUp();
    Init();
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 500));
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1));
    ASSERT_NE(BASS_PluginLoad(ZOLTA_PLUGIN_PATH, 0), 0u);
  }
  void TearDown() override {
    BASS_PluginFree(0);
    BassTest::TearDown();
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lk(m_);
    return hits_[path];
  }

  std::mutex m_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::string> bodies_;  // path -> answer, set before the server runs
  RawServer server_{[this](RawServer::Conn& c) {
    const std::string path = c.request.substr(4, c.request.find(' ', 4) - 4);
    {
      std::lock_guard<std::mutex> lk(m_);
      ++hits_[path];
    }
    auto it = bodies_.find(path);
    const std::string body = it == bodies_.end() ? std::string(4096, '\x55') : it->second;
    c.Send(RawServer::Head((long long)body.size(), "application/octet-stream") + body);
  }};
};

TEST_F(ForeignFormatsTest, SelfNamingConcatScriptFilesFailAtOnce) {
  for (const char* name : {"loop.mp3", "loop.flac"}) {
    SCOPED_TRACE(name);
    const std::string file = dir.file(name);
    fixtures::WriteBytes(file, std::string("ffconcat version 1.0\nfile ") + name + "\n");
    HSTREAM h = 0;
    int code = 0;
    const int opens = CountOpens(file, [&] {
      h = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
      code = BASS_ErrorGetCode();
    });
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(code, BASS_ERROR_FILEFORM);
    // Once by the library, once by the plug-in.
    EXPECT_LE(opens, 2);
  }
}

TEST_F(ForeignFormatsTest, ListsThatNameFurtherAddressesAreRefusedFromServers) {
  DeadListener dead;
  const std::string deadUrl = "http://127.0.0.1:" + std::to_string(dead.port());
  const std::string seg = server_.Url("/seg.mp3");
  struct Case { const char* name; std::string path, body; };
  const Case cases[] = {
      {"concat naming itself", "/loop.mp3", "ffconcat version 1.0\nfile loop.mp3\n"},
      {"hls to a silent server", "/live.m3u8",
       "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10,\n" + deadUrl +
           "/seg.mp3\n#EXT-X-ENDLIST\n"},
      {"hls", "/list.m3u8",
       "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + seg + "\n#EXT-X-ENDLIST\n"},
      {"dash", "/a.mpd",
       "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
       "mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\" "
       "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\"><Period><AdaptationSet "
       "mimeType=\"audio/mp4\"><Representation id=\"a\" bandwidth=\"128000\" "
       "codecs=\"mp4a.40.2\"><BaseURL>" + seg + "</BaseURL></Representation></AdaptationSet>"
       "</Period></MPD>\n"},
      {"sdp", "/a.sdp",
       "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=tone\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
       "m=audio " + std::to_string(dead.port()) + " RTP/AVP 14\r\n"},
  };
  for (const auto& c : cases) bodies_[c.path] = c.body;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> done{false};
    std::atomic<HSTREAM> h{0};
    std::atomic<int> code{0};
    std::thread open([&] {
      h = BASS_StreamCreateURL(server_.Url(c.path).c_str(), 0, 0, nullptr, nullptr);
      code = BASS_ErrorGetCode();
      done = true;
    });
    // An open stuck on the silent server is let go, after a while, by closing what
    // reached it.
    int reached = 0;
    for (int i = 0; i < 600 && !done; ++i) {
      Sleep(25);
      if (i >= 80) reached += dead.TakeConnections();
    }
    reached += dead.TakeConnections();
    open.join();
    EXPECT_EQ(h.load(), 0u);
    EXPECT_EQ(code.load(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(Hits(c.path), 1);
    BASS_StreamFree(h);
  }
  EXPECT_EQ(Hits("/seg.mp3"), 0);
}

}  // namespace
