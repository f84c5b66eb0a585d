// Network streams from a local HTTP server: plain files, play lists, download data, a
// server that never answers and one that stalls mid-stream.
#include "BassTest.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

using fixtures::WriteToneWav;

namespace {

// Collects what the download callback hands over. The callback runs on the engine's thread, so
// every field is read and written under m; ends counts the calls with a null buffer, which mark
// the end of the download.
struct Download {
  std::mutex m;
  std::string bytes;
  int ends = 0;
  std::vector<std::thread::id> threads;
  // Locked so that WaitFor can poll from the test thread while the callback appends.
  size_t size() {
    std::lock_guard<std::mutex> lk(m);
    return bytes.size();
  }
};

void OnDownload(const void* buffer, DWORD length, void* user) {
  auto* d = static_cast<Download*>(user);
  std::lock_guard<std::mutex> lk(d->m);
  d->threads.push_back(std::this_thread::get_id());
  // A null buffer is the end-of-download call and carries no bytes.
  if (!buffer)
    ++d->ends;
  else
    d->bytes.append(static_cast<const char*>(buffer), length);
}

// Fixture with an httplib server on loopback whose routes model the server behaviours the tests
// need. The port is picked at bind time and the listening thread starts only after the bind, so
// Url works as soon as SetUp returns.
class UrlTest : public BassTest {
 protected:
  void SetUp() override {
    BassTest::SetUp();
    Init();
    WriteToneWav(dir.file("t.wav"), 440, 1.0);
    ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("t.mp3"), {"-c:a", "libmp3lame"}));
    mp3_ = fixtures::ReadBytes(dir.file("t.mp3"));
    server_.Get("/t.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(mp3_, "audio/mpeg");
    });
    server_.Get("/list.pls", [this](const httplib::Request&, httplib::Response& res) {
      // Two entries, the second of which does not exist; the stream must come from File1.
      res.set_content("[playlist]\nNumberOfEntries=2\nFile1=" + Url("/t.mp3") +
                          "\nTitle1=tone\nFile2=" + Url("/missing.mp3") + "\n",
                      "audio/x-scpls");
    });
    server_.Get("/radio", [](const httplib::Request&, httplib::Response& res) {
      // The entry is the relative path /t.mp3, which the test expects to be resolved against the
      // list's own server.
      res.set_content("#EXTM3U\n#EXTINF:-1,Tone\n/t.mp3\n", "audio/x-mpegurl");
    });
    server_.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/html");
    });
    // Half the file, then nothing until the test lets go.
    server_.Get("/stall.mp3", [this](const httplib::Request&, httplib::Response& res) {
      // Without a length the response is chunked. The first call writes half the file; every later
      // call (offset then equals half) waits for release_ and ends the body without writing more.
      res.set_content_provider("audio/mpeg", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write(mp3_.data(), mp3_.size() / 2);
          return true;
        }
        // The wait is capped at 1000 × 5 ms = 5 s, so the handler ends even if release_ is never
        // set.
        for (int i = 0; i < 1000 && !release_; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sink.done();
        return true;
      });
    });
    // The file in pieces of 1 KiB, 30 ms apart.
    server_.Get("/slow.mp3", [this](const httplib::Request&, httplib::Response& res) {
      // With a length, the provider is called with the offset and the bytes still owed; each call
      // writes at most 1024 bytes after a 30 ms sleep, and the server calls again from the new
      // offset.
      res.set_content_provider(mp3_.size(), "audio/mpeg",
                               [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                 sink.write(mp3_.data() + offset, std::min<size_t>(length, 1024));
                                 return true;
                               });
    });
    // A file a test wrote (ranges served by the server).
    server_.Get("/long.wav", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Accept-Ranges", "bytes");
      // The file is read on each request, so a test must write long.wav before opening the URL.
      res.set_content(fixtures::ReadBytes(dir.file("long.wav")), "audio/wav");
    });
    // A byte every 50 ms: never silent long enough for the time-out.
    server_.Get("/trickle.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider("audio/mpeg", [this](size_t offset, httplib::DataSink& sink) {
        // release_ or 200 bytes ends the body; otherwise 200 × 50 ms ≈ 10 s of trickle.
        if (release_ || offset >= 200) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sink.write(mp3_.data() + offset, 1);
        return true;
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    // release_ is set first so the stall and trickle handlers stop waiting and server_.stop() and
    // the join do not hang on them.
    release_ = true;
    BASS_Free();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::string mp3_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Atomic because the server's handler threads read it while the test thread sets it.
  std::atomic<bool> release_{false};
};

TEST_F(UrlTest, UrlPlaysToTheEndAndTheCallbackSeesEveryByte) {
  Download d;
  HSTREAM h = BASS_StreamCreateURL(Url("/t.mp3").c_str(), 0, 0, OnDownload, &d);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  // The server sends a Content-Length, so the end position equals the file size.
  EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), QWORD(mp3_.size()));
  EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, 0)), 1.0, 0.06);
  std::atomic<int> ends{0};
  BASS_ChannelSetSync(h, BASS_SYNC_END, 0,
                      [](HSYNC, DWORD, DWORD, void* u) { ++*static_cast<std::atomic<int>*>(u); }, &ends);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  ASSERT_TRUE(WaitFor([&] { return ends > 0; }, 5000));
  // By the end sync the download is complete; the lock guards against a late callback.
  std::lock_guard<std::mutex> lk(d.m);
  EXPECT_TRUE(d.bytes == mp3_) << d.bytes.size() << " of " << mp3_.size();
  // Exactly one end-of-download call.
  EXPECT_EQ(d.ends, 1);
}

// Bytes reach the callback as the server sends them, whether or not anything decodes them.
TEST_F(UrlTest, DownloadCallbackSeesBytesAsTheyCome) {
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1));
  // A 5 s time-out keeps the connection open during the stall, which lasts until release.
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 5000));
  Download d;
  HSTREAM h = BASS_StreamCreateURL(Url("/stall.mp3").c_str(), 0, 0, OnDownload, &d);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  const size_t half = mp3_.size() / 2;
  EXPECT_TRUE(WaitFor([&] { return d.size() >= half; }, 2000));
  {
    std::lock_guard<std::mutex> lk(d.m);
    // Only the half that was sent arrives, in order, and there is no end call yet.
    EXPECT_TRUE(d.bytes == mp3_.substr(0, half)) << d.bytes.size() << " of " << half;
    EXPECT_EQ(d.ends, 0);
  }
  release_ = true;  // the server ends the file: the rest of what it sends comes, then the end
  EXPECT_TRUE(WaitFor([&] { std::lock_guard<std::mutex> lk(d.m); return d.ends > 0; }, 3000));
  BASS_StreamFree(h);
  std::lock_guard<std::mutex> lk(d.m);
  // The stall handler ends with done() and writes nothing more, so the bytes stay at exactly the
  // first half.
  EXPECT_TRUE(d.bytes == mp3_.substr(0, half));
  EXPECT_LE(d.ends, 1);
}

// A file larger than what is downloaded ahead: seeking far moves the connection, and the
// callback never sees a byte twice or out of order.
TEST_F(UrlTest, SeekingFarInALargeFile) {
  // 12 s of 16-bit stereo at 44100 Hz is 12 × 176400 = 2,116,800 data bytes, more than is
  // downloaded ahead.
  WriteToneWav(dir.file("long.wav"), 440, 12.0);
  const std::string big = fixtures::ReadBytes(dir.file("long.wav"));
  Download d;
  HSTREAM h = BASS_StreamCreateURL(Url("/long.wav").c_str(), 0, 0, OnDownload, &d);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, 0)), 12.0, 0.01);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  ASSERT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(h, 0) > 0; }, 3000));
  QWORD target = BASS_ChannelSeconds2Bytes(h, 10.0);
  // The seek is retried until it succeeds or 3 s pass.
  ASSERT_TRUE(WaitFor([&] { return BASS_ChannelSetPosition(h, target, 0) != 0; }, 3000))
      << BASS_ErrorGetCode();
  // 4410 × 4 bytes is 0.1 s of 16-bit stereo, so playback continues beyond the target.
  ASSERT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(h, 0) > target + 4410 * 4; }, 3000));
  float fft[512];
  // BASS_DATA_FFT1024 returns 512 floats, matching fft; DWORD(-1) would be an error.
  ASSERT_NE(BASS_ChannelGetData(h, fft, BASS_DATA_FFT1024), DWORD(-1));
  BASS_StreamFree(h);
  std::lock_guard<std::mutex> lk(d.m);
  // The file from its start up to where the jump left a gap; nothing from beyond it.
  EXPECT_GT(d.bytes.size(), size_t(65536));
  EXPECT_LT(d.bytes.size(), size_t(target));
  EXPECT_TRUE(d.bytes == big.substr(0, d.bytes.size()));
}

TEST_F(UrlTest, PlayListsPlayTheirFirstEntryWhenEnabled) {
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1));
  for (const char* path : {"/list.pls", "/radio"}) {
    SCOPED_TRACE(path);
    HSTREAM h = BASS_StreamCreateURL(Url(path).c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    // The length is the mp3's own, which shows that the stream is the first entry and not the
    // list.
    EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), QWORD(mp3_.size()));
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    EXPECT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(h, 0) > 0; }, 3000));
    BASS_StreamFree(h);
  }
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 0));
  // With playlists off, the list is not followed, and its text body is no audio, so the open
  // fails.
  EXPECT_EQ(BASS_StreamCreateURL(Url("/list.pls").c_str(), 0, 0, nullptr, nullptr), 0u);
}

TEST_F(UrlTest, StreamFreedFromItsOwnDownloadCallback) {
  // Atomics because the callback reads them on the download thread while the test thread writes h.
  struct Ctx { std::atomic<HSTREAM> h{0}; std::atomic<int> calls{0}; std::atomic<BOOL> freed{0}; } ctx;
  DOWNLOADPROC proc = [](const void*, DWORD, void* u) {
    auto* c = static_cast<Ctx*>(u);
    // Nothing happens until h is set, and calls++ == 0 makes only the first call after that
    // attempt the free.
    if (c->h && c->calls++ == 0) c->freed = BASS_StreamFree(c->h);
  };
  HSTREAM h = BASS_StreamCreateURL(Url("/slow.mp3").c_str(), 0, 0, proc, &ctx);
  ASSERT_NE(h, 0u);
  // Armed once it plays: a call that came between the two would free it before the play.
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  ctx.h = h;
  ASSERT_TRUE(WaitFor([&] { return ctx.calls > 0; }, 3000));
  // Gives the free from inside the callback time to finish.
  Sleep(100);
  EXPECT_TRUE(ctx.freed);
  // On a freed handle, the active state is STOPPED and the error is BASS_ERROR_HANDLE.
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST_F(UrlTest, BadAddressesFailWithCodes) {
  struct Case { std::string url; int code; };
  const Case cases[] = {
      {Url("/missing.mp3"), BASS_ERROR_FILEOPEN},
      {Url("/page.html"), BASS_ERROR_FILEFORM},
      {"file://" + dir.file("t.mp3"), BASS_ERROR_FILEOPEN},  // only http(s)
      {"http://127.0.0.1:1/t.mp3", BASS_ERROR_FILEOPEN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(BASS_StreamCreateURL(c.url.c_str(), 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), c.code);
  }
}

TEST_F(UrlTest, ServerThatNeverAnswersTimesOut) {
  // Accepts connections (the kernel's backlog) but never reads or answers.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 8), 0);
  socklen_t len = sizeof a;
  // Reads back the port that the kernel chose.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/t.mp3";
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 700));
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(BASS_StreamCreateURL(url.c_str(), 0, 0, nullptr, nullptr), 0u);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_TIMEOUT);
  // The 700 ms time-out must actually be waited out: at least 0.6 s, allowing for timer slack, but
  // well under 3 s.
  EXPECT_GE(took, 0.6);
  EXPECT_LT(took, 3.0);
  close(fd);
}

TEST_F(UrlTest, TricklingServerStillTimesOutWhileOpening) {
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 300));
  auto t0 = std::chrono::steady_clock::now();
  // Bytes arrive every 50 ms, inside the 300 ms time-out, and the full trickle would take about 10
  // s; failing in under 3 s shows that the open as a whole is bounded.
  EXPECT_EQ(BASS_StreamCreateURL(Url("/trickle.mp3").c_str(), 0, 0, nullptr, nullptr), 0u);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_TIMEOUT);
  EXPECT_LT(took, 3.0);
}

TEST_F(UrlTest, PlayingWaitsForThePrebufferShare) {
  // Half a second has come; 75 % of the two-second buffer is needed before sound.
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 75));
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 5000));  // longer than the stall
  HSTREAM h = BASS_StreamCreateURL(Url("/stall.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  // After 700 ms nothing has played, because half a second is below the 75 % share, and the stream
  // reports STALLED.
  Sleep(700);
  EXPECT_EQ(BASS_ChannelGetPosition(h, 0), 0u);
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STALLED));
  // The server ends the file: what came plays.
  release_ = true;
  EXPECT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(h, 0) > 0; }, 3000));
}

TEST_F(UrlTest, StalledServerFreezesNothingElse) {
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 10000));
  // No prebuffer, so playback starts on what has come.
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0));
  HSTREAM net = BASS_StreamCreateURL(Url("/stall.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(net, 0u) << BASS_ErrorGetCode();
  WriteToneWav(dir.file("long.wav"), 440, 5.0);
  HSTREAM local = BASS_StreamCreateFile(0, dir.file("long.wav").c_str(), 0, 0, 0);
  ASSERT_TRUE(BASS_ChannelPlay(net, 0));
  ASSERT_TRUE(BASS_ChannelPlay(local, 0));
  // The half that came plays out; then the stream waits for data.
  ASSERT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(net, 0) > 0; }, 3000));
  ASSERT_TRUE(WaitFor([&] { return BASS_ChannelIsActive(net) == BASS_ACTIVE_STALLED; }, 3000));
  // About 0.5 s came, so more than 0.3 s must have played before the stall.
  EXPECT_GT(BASS_ChannelBytes2Seconds(net, BASS_ChannelGetPosition(net, 0)), 0.3);
  QWORD p1 = BASS_ChannelGetPosition(local, 0);
  Sleep(300);
  // The local stream advanced more than 0.2 s during the 300 ms sleep, so the stall did not hold
  // up the mixer.
  EXPECT_GT(BASS_ChannelGetPosition(local, 0), p1 + BASS_ChannelSeconds2Bytes(local, 0.2));
  // Calls on the stalled stream answer at once, and freeing it does not wait for the server.
  auto t0 = std::chrono::steady_clock::now();
  // The stall route is chunked and gives no length, so the end position is unknown (-1).
  EXPECT_EQ(BASS_StreamGetFilePosition(net, BASS_FILEPOS_END), QWORD(-1));
  // The download position is exactly the half that the server sent.
  EXPECT_EQ(BASS_StreamGetFilePosition(net, BASS_FILEPOS_DOWNLOAD), QWORD(mp3_.size() / 2));
  EXPECT_FALSE(BASS_ChannelSetPosition(net, 0, BASS_POS_BYTE));
  float fft[512];
  EXPECT_NE(BASS_ChannelGetData(net, fft, BASS_DATA_FFT1024), DWORD(-1));
  EXPECT_TRUE(BASS_StreamFree(net));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
  EXPECT_EQ(BASS_ChannelIsActive(local), DWORD(BASS_ACTIVE_PLAYING));
}


// A server that goes silent mid-stream: after the time-out what came has played and the
// stream ends, with its end sync, instead of waiting for ever.
TEST_F(UrlTest, SilentServerEndsTheStreamAfterTheTimeOut) {
  // The 500 ms time-out is shorter than the stall handler's 5 s cap, so the engine ends the stream
  // first.
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 500));
  ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0));
  HSTREAM h = BASS_StreamCreateURL(Url("/stall.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
  std::atomic<int> ends{0};
  BASS_ChannelSetSync(h, BASS_SYNC_END, 0,
                      [](HSYNC, DWORD, DWORD, void* u) { ++*static_cast<std::atomic<int>*>(u); }, &ends);
  ASSERT_TRUE(BASS_ChannelPlay(h, 0));
  EXPECT_TRUE(WaitFor([&] { return ends > 0; }, 3000));
  EXPECT_EQ(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
  // The half that came (about 0.5 s) has played before the end.
  EXPECT_GT(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, 0)), 0.3);
  Sleep(100);
  // 100 ms later the end sync has still fired only once.
  EXPECT_EQ(ends, 1);
}

}  // namespace
