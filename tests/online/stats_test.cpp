/*
 * Tests the statistics posts: TSendTjMsg with the open, click and close kinds, PostCloseStat,
 * PostSuggestion, PostPlayStatus and TSendLSStatus, each checked against a recording server.
 * Objects created with new send from their own thread, so those tests wait for the request.
 * PostCloseStat and PostSuggestion have finished their exchange by the time they return. The
 * StatsFailures tests check that redirects, silent servers, closed ports and empty hosts neither
 * throw nor hold the caller long.
 */
#include "tests/online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

// Drops fields with empty values and form-encodes the rest, which is how the senders leave empty
// texts out.
Fields Expected(std::initializer_list<std::pair<std::string, QString>> fields) {
  Fields out;
  for (const auto& f : fields)
    if (!f.second.isEmpty())
      out.emplace_back(f.first, platform::EncodeFormValue(f.second).toStdString());
  return out;
}

struct StatsTest : ::testing::Test {
  RecordingServer server;
  void SetUp() override { UseServer(server); }

  // Waits up to kWait and then expects exactly one request. If none arrived it returns an empty
  // request, so the caller's checks fail instead of reading out of range.
  RecordedRequest OnlyRequest() {
    EXPECT_TRUE(server.WaitForRequests(1, kWait));
    const auto reqs = server.Requests();
    EXPECT_EQ(reqs.size(), 1u);
    return reqs.empty() ? RecordedRequest{} : reqs[0];
  }
};

}  // namespace

TEST_F(StatsTest, OpenCarriesAddressAdapterAndKind) {
  new TSendTjMsg("open", "");
  const RecordedRequest r = OnlyRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.version, "HTTP/1.0");
  EXPECT_EQ(r.target, "/interface.php?m=Index&a=tjOper");
  // The expected field order is IP, MAC, then oper.
  EXPECT_EQ(FormFieldsOf(r.body),
            Expected({{"IP", GetLocalIP()}, {"MAC", GetMacAddress(0)}, {"oper", "open"}}));
}

TEST_F(StatsTest, ClickNamesTheControl) {
  new TSendTjMsg("click", "btnClearlist");
  EXPECT_EQ(OnlyRequest().body, "oper=click&btnName=btnClearlist");
}

TEST_F(StatsTest, ClickWithoutNameSendsTheKindAlone) {
  new TSendTjMsg("click", "");
  EXPECT_EQ(OnlyRequest().body, "oper=click");
}

TEST_F(StatsTest, CloseOnItsThreadAndSynchronously) {
  // A close sends only the kind and ignores the name it is given.
  new TSendTjMsg("close", "ignored");
  EXPECT_EQ(OnlyRequest().body, "oper=close");
  PostCloseStat();  // synchronous: recorded by the time it returns
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].body, "oper=close");
  EXPECT_EQ(reqs[1].target, "/interface.php?m=Index&a=tjOper");
}

TEST_F(StatsTest, UnknownKindSendsNothing) {
  // Kinds are matched exactly, so different letter case, an empty kind or "exit" sends nothing.
  // Since there is no request to wait for, the test sleeps to give any request sent by mistake
  // time to be recorded.
  for (const char* kind : {"Open", "CLICK", "", "exit"}) new TSendTjMsg(kind, "btnAdd");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(StatsTest, SuggestionEncodesValuesAndKeepsThemUntrimmed) {
  // Leading and trailing spaces are kept as %20 and '@' stays as it is, while '+', '&', '=', '%'
  // and the UTF-8 bytes are escaped.
  PostSuggestion(" a+b@x.cn ", QString::fromUtf8("\xE4\xB8\xAD 1&2=3%"));
  const RecordedRequest r = OnlyRequest();
  EXPECT_EQ(r.target, "/index.php?m=question&a=suggest");
  EXPECT_EQ(r.body, "email=%20a%2Bb@x.cn%20&content=%E4%B8%AD%201%262%3D3%25");
}

TEST_F(StatsTest, SuggestionWithEmptyBoxes) {
  // An empty email is left out of the body. With both boxes empty a POST is still made, with an
  // empty body.
  PostSuggestion("", "only content");
  PostSuggestion("", "");
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].body, "content=only%20content");
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].body, "");
}

TEST_F(StatsTest, PlayStatusFieldsInOrder) {
  // psStarted is posted as status "1".
  PostPlayStatus("0", QString::fromUtf8("\xE4\xB8\xAD song"), "A&B", psStarted);
  const RecordedRequest r = OnlyRequest();
  EXPECT_EQ(r.target, "/player");
  EXPECT_EQ(FormFieldsOf(r.body), Expected({{"mac", GetMacAddress(0)},
                                            {"uid", "0"},
                                            {"song_name", QString::fromUtf8("\xE4\xB8\xAD song")},
                                            {"singer", "A&B"},
                                            {"status", "1"}}));
}

TEST_F(StatsTest, PlayStatusReportOnItsThreadLeavesEmptyTextsOut) {
  // The uid "0" and psLeft's status "2" are sent even though the song name and singer are empty
  // and left out.
  new TSendLSStatus("", "", psLeft);
  const RecordedRequest r = OnlyRequest();
  EXPECT_EQ(FormFieldsOf(r.body),
            Expected({{"mac", GetMacAddress(0)}, {"uid", "0"}, {"status", "2"}}));
}

TEST(StatsFailures, RedirectIsNotFollowedAndStaysSilent) {
  RecordingServer server([](const RecordedRequest&) {
    CannedAnswer a;
    a.status = 302;
    a.reason = "Found";
    a.headers.emplace_back("Location", "/elsewhere");
    return a;
  });
  UseServer(server);
  // The 302 answer is neither followed nor thrown, so only the two original targets are recorded.
  PostCloseStat();
  PostSuggestion("a@b.c", "x");
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].target, "/interface.php?m=Index&a=tjOper");
  EXPECT_EQ(reqs[1].target, "/index.php?m=question&a=suggest");
}

TEST(StatsFailures, SilentServerReleasesTheCallerAfterTheTimeout) {
  RecordingServer server([](const RecordedRequest&) {
    CannedAnswer a;
    a.silent = true;
    return a;
  });
  UseServer(server);
  // The silent server must release the caller within 3 s, after exactly one request.
  const auto start = Clock::now();
  PostCloseStat();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_LT(ms, 3000);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(StatsFailures, ClosedPortReturnsAtOnce) {
  const ClosedPort closed;
  UseHost(closed.HostPort());
  const auto start = Clock::now();
  PostCloseStat();
  PostSuggestion("a", "b");
  PostPlayStatus("0", "s", "t", psStarted);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
            1000);
}

TEST(StatsFailures, EmptyHostMakesNoExchange) {
  // The server is never set as the host, so it should record nothing.
  RecordingServer server;
  TOnlineSettings s;  // no hosts
  SetOnlineSettings(s);
  PostCloseStat();
  PostSuggestion("a", "b");
  PostPlayStatus("0", "s", "t", psStarted);
  EXPECT_TRUE(server.Requests().empty());
}
