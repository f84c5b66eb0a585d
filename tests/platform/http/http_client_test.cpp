/*
 * Drives THttpClient against RecordingServer, which records each raw request so tests can check
 * the request line, headers and body byte for byte, and answers with a canned reply. Failures are
 * read through FailureStatus: the status of the thrown EHttpError, or -1 when nothing is thrown;
 * the tests expect 0 where no HTTP status applies, such as timeouts, refused connections, bad URLs
 * and oversized bodies. The custom main points every proxy variable at a closed port before any
 * test runs, and one test forks the exit probe program many times.
 */
#include "platform/http/HttpClient.h"
#include "tests/platform/http/RecordingServer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using platform::EHttpError;
using platform::TFormFields;
using platform::THttpClient;
using testsupport::CannedAnswer;
using testsupport::RecordedRequest;
using testsupport::RecordingServer;
using Clock = std::chrono::steady_clock;

namespace {

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Status of the failure a call throws; -1 when it does not throw.
template <typename F>
long FailureStatus(F&& call) {
  // Only EHttpError is caught; any other exception escapes and fails the test.
  try {
    call();
  } catch (const EHttpError& e) {
    return e.Status();
  }
  return -1;
}

// Runs the exit probe once; its wait status, or -1 when it did not end within 10 s.
int RunExitProbe(const std::string& url) {
  // The child runs the probe program built at HTTP_EXIT_PROBE; if exec fails it leaves with 127
  // through _exit, so the parent sees a non-zero status without the child running the test
  // process's exit handlers.
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execl(HTTP_EXIT_PROBE, HTTP_EXIT_PROBE, url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  // Checks every 2 ms; a probe still running after 10 s is killed and reaped, and the -1 returned
  // fails the caller's WIFEXITED check.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status;
}

}  // namespace

// The client sends only its own fixed headers: its User-Agent and Accept, and a Host that includes
// the port, with no compression, proxy or cookie headers.
TEST(HttpGet, SendsHttp11WithOurHeadersOnly) {
  RecordingServer server([](const RecordedRequest&) { return CannedAnswer::Ok("token"); });
  THttpClient client;
  EXPECT_EQ(client.Get(server.Url("/interface.php?s=/Count/getToken.html")), QByteArray("token"));

  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  const RecordedRequest& r = reqs[0];
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.target, "/interface.php?s=/Count/getToken.html");
  EXPECT_EQ(r.version, "HTTP/1.1");
  EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(r.Header("Accept"), "text/html, */*");
  EXPECT_EQ(r.Header("Host"), server.HostPort());
  EXPECT_FALSE(r.HasHeader("Accept-Encoding"));
  EXPECT_FALSE(r.HasHeader("Proxy-Connection"));
  EXPECT_FALSE(r.HasHeader("Cookie"));
  EXPECT_TRUE(r.body.empty());
}

// POST goes out as HTTP/1.0; in the body + becomes %2B while @ and . stay, and the non-ASCII
// character goes as its UTF-8 bytes.
TEST(HttpPost, SendsHttp10UrlencodedFormInOrder) {
  RecordingServer server;
  TFormFields f;
  f.SetValue("email", "a+b@example.com");
  f.SetValue("content", QString::fromUtf8("\xE4\xB8\xAD x&y=z"));
  THttpClient client;
  client.Post(server.Url("/index.php?m=question&a=suggest"), f);

  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  const RecordedRequest& r = reqs[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/index.php?m=question&a=suggest");
  EXPECT_EQ(r.version, "HTTP/1.0");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(r.Header("Accept"), "text/html, */*");
  EXPECT_FALSE(r.HasHeader("Expect"));
  EXPECT_FALSE(r.HasHeader("Accept-Encoding"));
  EXPECT_EQ(r.body, "email=a%2Bb@example.com&content=%E4%B8%AD%20x%26y%3Dz");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
}

// An empty form still sends an explicit Content-Length of 0.
TEST(HttpPost, EmptyFormIsStillPosted) {
  RecordingServer server;
  THttpClient client;
  client.Post(server.Url("/player"), TFormFields());
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].Header("Content-Length"), "0");
  EXPECT_TRUE(reqs[0].body.empty());
}

// The same body goes through all three framings; its CRLF must not be taken as the end of the
// message.
TEST(HttpGet, ReadsTheWholeBodyHoweverItIsFramed) {
  const std::string body = "{\"data\":{\"version\":\"5.0.1.24\"}}\r\nlast line";
  for (auto framing : {CannedAnswer::Framing::Length, CannedAnswer::Framing::Chunked,
                       CannedAnswer::Framing::Close}) {
    RecordingServer server([&](const RecordedRequest&) {
      CannedAnswer a = CannedAnswer::Ok(body);
      a.framing = framing;
      return a;
    });
    THttpClient client;
    EXPECT_EQ(client.Get(server.Url("/x")).toStdString(), body) << int(framing);
  }
}

// Each status gets its own server, and every answer carries a Location header. 2xx must not throw,
// any other status throws with that status, and exactly the GET and the POST reach the server,
// never /elsewhere.
TEST(HttpExchange, StatusOutside2xxFailsAndRedirectsAreNotFollowed) {
  struct Case {
    int status;
    bool ok;
  } cases[] = {{200, true}, {204, true}, {299, true}, {301, false}, {302, false},
               {304, false}, {404, false}, {500, false}};
  for (const auto& c : cases) {
    RecordingServer server([&](const RecordedRequest& r) {
      CannedAnswer a = CannedAnswer::Ok(r.target == "/elsewhere" ? "moved" : "here");
      a.status = c.status;
      a.reason = "Status";
      a.headers.emplace_back("Location", "/elsewhere");
      return a;
    });
    THttpClient get;
    const long getStatus = FailureStatus([&] { get.Get(server.Url("/start")); });
    THttpClient post;
    TFormFields f;
    f.SetValue("oper", "close");
    const long postStatus = FailureStatus([&] { post.Post(server.Url("/start"), f); });
    EXPECT_EQ(getStatus, c.ok ? -1 : c.status) << c.status;
    EXPECT_EQ(postStatus, c.ok ? -1 : c.status) << c.status;
    for (const auto& r : server.Requests()) EXPECT_EQ(r.target, "/start") << c.status;
    EXPECT_EQ(server.Requests().size(), 2u) << c.status;
  }
}

TEST(HttpExchange, SilentServerEndsAfterTheTimeout) {
  RecordingServer server([](const RecordedRequest&) {
    CannedAnswer a;
    a.silent = true;
    return a;
  });
  THttpClient client;
  // With these timeouts the failure must come no sooner than 600 ms and well before the server's
  // own 5 s read limit would end the connection.
  client.SetTimeouts(500, 700);
  const auto start = Clock::now();
  EXPECT_EQ(FailureStatus([&] { client.Get(server.Url("/never")); }), 0);
  const auto ms = MsSince(start);
  EXPECT_GE(ms, 600);
  EXPECT_LT(ms, 3000);
  // The request was recorded, so the wait that timed out was for the answer, not for the
  // connection.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpExchange, ClosedPortFailsAtOnce) {
  const testsupport::ClosedPort closed;
  const std::string url = "http://" + closed.HostPort() + "/";
  THttpClient client;
  const auto start = Clock::now();
  EXPECT_EQ(FailureStatus([&] { client.Get(url); }), 0);
  EXPECT_EQ(FailureStatus([&] { client.Post(url, TFormFields()); }), 0);
  // Both the GET and the POST must fail on the refused connection within one second in all.
  EXPECT_LT(MsSince(start), 1000);
}

TEST(HttpExchange, BadUrlsFailWithoutTraffic) {
  THttpClient client;
  // Empty, malformed, file: and ftp: URLs must all fail with status 0.
  for (const char* url : {"", "not a url", "file:///etc/passwd", "ftp://127.0.0.1/"})
    EXPECT_EQ(FailureStatus([&] { client.Get(url); }), 0) << url;
}

TEST(HttpExchange, OversizedAnswerIsRefused) {
  RecordingServer server([](const RecordedRequest&) {
    // One byte over the client's limit, sent with a Content-Length.
    return CannedAnswer::Ok(std::string(size_t(THttpClient::kMaxBodyBytes) + 1, 'x'));
  });
  THttpClient client;
  EXPECT_EQ(FailureStatus([&] { client.Get(server.Url("/big")); }), 0);
}

TEST(HttpExchange, IgnoresProxyEnvironment) {
  // main() points every proxy variable at a closed port; a client that used it would fail.
  ASSERT_NE(std::getenv("http_proxy"), nullptr);
  RecordingServer server([](const RecordedRequest&) { return CannedAnswer::Ok("direct"); });
  THttpClient client;
  EXPECT_EQ(client.Get(server.Url("/")), QByteArray("direct"));
}

TEST(HttpExchange, ProcessEndsCleanlyWhileWorkersAreStillInTheirExchanges) {
  // Leaving main() while unjoined workers set up their exchanges must not crash in the TLS
  // library's clean-up at exit; the race is narrow, so the probe runs many times.
  const testsupport::ClosedPort closed;
  const std::string url = "http://" + closed.HostPort() + "/";
  // The race is narrow, so 30 runs; each must exit normally with code 0.
  for (int run = 0; run < 30; ++run) {
    const int status = RunExitProbe(url);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "run " << run << ": wait status " << status;
  }
}

int main(int argc, char** argv) {
  // Static so the closed port stays reserved for the whole run; both lower- and upper-case names
  // are set.
  static const testsupport::ClosedPort closed;
  const std::string proxy = "http://" + closed.HostPort();
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY"})
    setenv(name, proxy.c_str(), 1);
  // With no_proxy removed, loopback addresses are not exempt from the proxy, so only a client that
  // ignores the proxy reaches the test servers.
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
