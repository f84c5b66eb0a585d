// The download engine's five operations against a server on 127.0.0.1: a good download,
// server errors, a dead server, a stall, and a task stopped midway.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "platform/xldownload/XLDownload.h"

using namespace platform;

namespace {

// Widens each byte to one UTF-16 unit, which is right for the ASCII paths and addresses used here.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The whole file as bytes; a missing file gives an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Info {
  // -1 marks fields no query has filled yet.
  int32_t rc = -1, status = -1;
  uint64_t total = 0, received = 0;
};

Info Query(int32_t task) {
  Info i;
  // rc is nonzero for a task the engine no longer knows, as after XLStopTask or shutdown.
  i.rc = XLQueryTaskInfo(task, &i.status, &i.total, &i.received);
  return i;
}

// Polls until the task reads 11 or 12 or until the bound; the last answer.
Info WaitForEnd(int32_t task, int ms = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  Info i;
  do {
    i = Query(task);
    // Only a successful query with an end status stops the loop. At the bound the last answer is
    // returned as it is, possibly still running or with a nonzero rc.
    if (i.rc == 0 && (i.status == XLTaskFinished || i.status == XLTaskFailed)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return i;
}

class DownloadEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zolta-xldl-XXXXXX";
    dir_ = mkdtemp(tmpl);
    target_ = dir_ + "/target file";
    // A repeating byte pattern rather than zeros, so a misplaced or missing range changes the
    // content compared at the end.
    for (size_t i = 0; i < body_.size(); ++i) body_[i] = char((i * 7919) % 251);
    server_.Http().Get("/file", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "application/octet-stream");
    });
    ASSERT_TRUE(XLInitDownloadEngine());
  }
  void TearDown() override {
    // Puts back a 1 GiB limit and a 64 MiB margin, since FilesPastTheSizeLimitFailAndLeaveNothing
    // changes them, before the engine shuts down.
    XLSetSizeLimit(uint64_t(1) << 30, uint64_t(64) << 20);
    XLUninitDownloadEngine();
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  int32_t Start(const std::string& url) {
    int32_t task = -1;
    const std::u16string file = U16(target_), address = U16(url);
    // The empty third argument is passed as is; task receives the id that the query and stop calls
    // take.
    EXPECT_EQ(XLURLDownloadToFile(file.c_str(), address.c_str(), u"", &task), 0);
    return task;
  }

  // Nothing of a failed or stopped task is left in the folder.
  void ExpectFolderEmpty() {
    EXPECT_FALSE(Exists(target_));
    EXPECT_FALSE(Exists(target_ + ".part"));
  }

  std::string dir_, target_;
  // 300 KiB, that is 307200 bytes.
  std::string body_ = std::string(300 * 1024, '\0');
  // Declared last, so it is destroyed first: its destructor stops and joins the server thread
  // before body_, which the handlers read, goes away.
  LoopbackServer server_;
};

TEST_F(DownloadEngineTest, GoodDownloadEndsFinishedWithTheWholeFile) {
  int32_t task = Start(server_.Url("/file"));
  Info i = WaitForEnd(task);
  EXPECT_EQ(i.rc, 0);
  EXPECT_EQ(i.status, XLTaskFinished);
  EXPECT_EQ(i.total, body_.size());
  EXPECT_EQ(i.received, body_.size());
  EXPECT_EQ(Read(target_), body_);
  EXPECT_FALSE(Exists(target_ + ".part"));

  EXPECT_EQ(XLStopTask(task), 0);  // stopping a finished task keeps its file
  EXPECT_EQ(Read(target_), body_);
  // Once forgotten, both a query and a second stop fail.
  EXPECT_NE(Query(task).rc, 0);    // the task is forgotten
  EXPECT_NE(XLStopTask(task), 0);
}

TEST_F(DownloadEngineTest, RedirectsAreFollowed) {
  server_.Http().Get("/old", [](const httplib::Request&, httplib::Response& res) {
    // A relative redirect to /file on the same server.
    res.set_redirect("/file", 302);
  });
  Info i = WaitForEnd(Start(server_.Url("/old")));
  EXPECT_EQ(i.status, XLTaskFinished);
  EXPECT_EQ(Read(target_), body_);
}

TEST_F(DownloadEngineTest, FailuresEndFailedAndLeaveNothing) {
  server_.Http().Get("/error", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("broken", "text/plain");
  });
  server_.Http().Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
    // The answer promises 100000 bytes but writes 13 and hangs up, so the download must fail
    // instead of keeping a partial file.
    res.set_content_provider(100000, "application/octet-stream",
                             [](size_t, size_t, httplib::DataSink& sink) {
                               sink.write("only a little", 13);
                               return false;  // hang up before the promised length
                             });
  });
  server_.Http().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
    // A redirect to a non-HTTP scheme must fail just as a direct file: address does.
    res.set_redirect("file:///etc/hostname", 302);
  });
  testsupport::ClosedPort dead;
  const struct {
    const char* what;
    std::string url;
  } cases[] = {
      {"404", server_.Url("/missing")},
      {"server error", server_.Url("/error")},
      {"truncated body", server_.Url("/truncated")},
      {"dead server", "http://127.0.0.1:" + std::to_string(dead.Port()) + "/file"},
      {"not http", "file:///etc/hostname"},
      {"redirect away from http", server_.Url("/to-file")},
      {"empty address", ""},
  };
  for (const auto& c : cases) {
    int32_t task = Start(c.url);
    Info i = WaitForEnd(task);
    EXPECT_EQ(i.rc, 0) << c.what;
    EXPECT_EQ(i.status, XLTaskFailed) << c.what;
    // After each failure neither the target nor its .part file exists.
    ExpectFolderEmpty();
    EXPECT_EQ(XLStopTask(task), 0) << c.what;
  }
}

// Sends a little now and then, for at most ten seconds.
void SlowBody(LoopbackServer& server, httplib::Response& res, int pauseMs) {
  res.set_chunked_content_provider(
      "application/octet-stream", [&server, pauseMs](size_t offset, httplib::DataSink& sink) {
        // The bound is offset > 200 * 1024. With 1024-byte writes, that sends 201 KiB with 200
        // naps between writes, which at 50 ms makes about ten seconds.
        if (server.Stopping() || offset > 200 * 1024) return false;
        // Nap ends early once the server is stopping, so shutdown does not wait out the pause.
        if (offset > 0) server.Nap(pauseMs);
        // write returns false once the client has gone, which ends the provider.
        return sink.write(std::string(1024, 'z').data(), 1024);
      });
}

TEST_F(DownloadEngineTest, StoppedMidwayLeavesNothing) {
  server_.Http().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    SlowBody(server_, res, 50);
  });
  int32_t task = Start(server_.Url("/slow"));
  Info i;
  for (int n = 0; n < 1000; ++n) {
    i = Query(task);
    // Waits up to 10 s for the first bytes, so the stop below hits a task in the middle of
    // receiving.
    if (i.received > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(i.received, 0u);
  EXPECT_EQ(i.status, XLTaskReceiving);
  EXPECT_EQ(i.total, 0u);  // a chunked answer has no known size

  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(XLStopTask(task), 0);
  // The stop must not wait for the ten-second body: it returns within 5 s and leaves no files.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  ExpectFolderEmpty();
  EXPECT_NE(Query(task).rc, 0);
}

TEST_F(DownloadEngineTest, StalledTransferFails) {
  // Short timeouts, so a transfer that goes silent after its head fails within the 8 s wait below
  // instead of lasting through the handler's 20 s nap. They are set back to 30 and 60 right after
  // the wait.
  XLSetTimeouts(5, 1);
  server_.Http().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream",
                                     [this](size_t, httplib::DataSink&) {
                                       server_.Nap(20000);  // the answer's head, then silence
                                       return false;
                                     });
  });
  int32_t task = Start(server_.Url("/stall"));
  Info i = WaitForEnd(task, 8000);
  XLSetTimeouts(30, 60);
  EXPECT_EQ(i.status, XLTaskFailed);
  ExpectFolderEmpty();
}

TEST_F(DownloadEngineTest, ShutDownStopsRunningTasksAndRefusesNewOnes) {
  server_.Http().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    SlowBody(server_, res, 50);
  });
  int32_t task = Start(server_.Url("/slow"));
  // Shutting down while the slow body still streams stops the task, removes its partial file and
  // forgets its id.
  XLUninitDownloadEngine();
  ExpectFolderEmpty();
  EXPECT_NE(Query(task).rc, 0);

  int32_t id = -1;
  const std::u16string file = U16(target_), url = U16(server_.Url("/file"));
  // While the engine is down a new download is refused. After XLInitDownloadEngine the same call
  // is accepted and finishes.
  EXPECT_NE(XLURLDownloadToFile(file.c_str(), url.c_str(), u"", &id), 0);
  ASSERT_TRUE(XLInitDownloadEngine());
  EXPECT_EQ(XLURLDownloadToFile(file.c_str(), url.c_str(), u"", &id), 0);
  EXPECT_EQ(WaitForEnd(id).status, XLTaskFinished);
}

// Bytes without end, as fast as they are taken, until the client hangs up.
void EndlessBody(LoopbackServer& server, httplib::Response& res, size_t announced = 0) {
  const auto provide = [&server](size_t, httplib::DataSink& sink) {
    // Built once and shared by every call and request.
    static const std::string chunk(64 * 1024, 'x');
    // Ends once the server stops or a write fails because the client hung up.
    return !server.Stopping() && sink.write(chunk.data(), chunk.size());
  };
  // With announced set, the answer carries a Content-Length (8 GiB below), so the size is known
  // before any body arrives. With 0 it is chunked and has no length.
  if (announced)
    res.set_content_provider(announced, "application/octet-stream",
                             [provide](size_t offset, size_t, httplib::DataSink& sink) {
                               return provide(offset, sink);
                             });
  else
    res.set_chunked_content_provider("application/octet-stream", provide);
}

// A file past the size limit, or past the folder's free space less the margin, fails as it
// grows (or as soon as its length is announced) and leaves nothing behind.
TEST_F(DownloadEngineTest, FilesPastTheSizeLimitFailAndLeaveNothing) {
  server_.Http().Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
    EndlessBody(server_, res);
  });
  server_.Http().Get("/announced", [this](const httplib::Request&, httplib::Response& res) {
    EndlessBody(server_, res, size_t(8) << 30);
  });
  struct statvfs fs {};
  ASSERT_EQ(statvfs(dir_.c_str(), &fs), 0);
  // Free space for unprivileged users, in bytes: f_bavail blocks of f_frsize bytes each.
  const uint64_t free = uint64_t(fs.f_bavail) * fs.f_frsize;
  // More than 64 MiB must be free for the margins below to mean anything.
  ASSERT_GT(free, uint64_t(64) << 20);
  const uint64_t limit = uint64_t(2) << 20;
  // A 1 TiB limit takes the limit itself out of play. In the second case the margin is free space
  // less 2 MiB, so only about 2 MiB may be written. In the last case the margin exceeds the free
  // space by 1 TiB, so even the 300 KiB /file fails.
  const struct {
    const char* what;
    const char* path;
    uint64_t maxBytes, marginBytes;
  } cases[] = {
      {"endless, past the limit", "/endless", limit, 0},
      {"endless, past the free space", "/endless", uint64_t(1) << 40, free - limit},
      {"announced past the limit", "/announced", limit, 0},
      // Far beyond what others may free meanwhile.
      {"no free space beyond the margin", "/file", uint64_t(1) << 40, free + (uint64_t(1) << 40)},
  };
  for (const auto& c : cases) {
    XLSetSizeLimit(c.maxBytes, c.marginBytes);
    const int32_t task = Start(server_.Url(c.path));
    const Info i = WaitForEnd(task, 60000);
    EXPECT_EQ(i.status, XLTaskFailed) << c.what;
    // The free space others leave may change meanwhile; the set limit holds exactly.
    if (c.marginBytes == 0) {
      EXPECT_LE(i.received, limit) << c.what;
    }
    ExpectFolderEmpty();
    EXPECT_EQ(XLStopTask(task), 0) << c.what;
  }
  // A file of just the limit is whole.
  XLSetSizeLimit(body_.size(), 0);
  const Info whole = WaitForEnd(Start(server_.Url("/file")));
  EXPECT_EQ(whole.status, XLTaskFinished);
  EXPECT_EQ(Read(target_), body_);
}

}  // namespace
