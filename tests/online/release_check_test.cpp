/*
 * Exercises RunReleaseCheck end to end. It fetches a JSON answer from the check URL, compares its
 * version with the player program's, and, when it decides to update, starts the Update program in
 * the given folder with two arguments. Each case builds a temporary folder with copies of the
 * updater and a player build, plus a Site whose server returns a fixed body. The copied updater
 * writes its arguments to update-args.txt, which WaitForUpdaterArgs polls for, so both the return
 * value and whether the program really ran are checked. Request counts show each check makes one
 * exchange.
 */
#include "online/CheckVersion.h"
#include "tests/online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A temporary program folder holding the stand-in updater and a stand-in player "Zolta".
struct ProgramFolder {
  // Ends with a slash, so file names are appended to it directly.
  std::string dir;
  explicit ProgramFolder(const char* player) {
    dir = fs::temp_directory_path().string() + "/zolta-program-XXXXXX";
    if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp");
    dir += '/';
    fs::copy_file(ZOLTA_FAKE_UPDATE, dir + "Update");
    fs::copy_file(player, dir + "Zolta");
  }
  ~ProgramFolder() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string Player() const { return dir + "Zolta"; }
  std::string ArgsFile() const { return dir + "update-args.txt"; }

  // The updater's arguments once it has written them; empty after the wait without them.
  std::vector<std::string> WaitForUpdaterArgs(std::chrono::milliseconds wait = kWait) const {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polls every 10 ms until the file appears or the deadline passes; the updater renames the
    // file into place only after writing it, so once it exists it is complete.
    while (!fs::exists(ArgsFile()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> args;
    std::ifstream in(ArgsFile());
    size_t count = 0;
    // The first line holds the argument count; getline then consumes the rest of that line, and up
    // to count following lines are taken, empty ones included, as the missing-URL case needs.
    if (!(in >> count)) return args;
    std::string line;
    std::getline(in, line);
    while (args.size() < count && std::getline(in, line)) args.push_back(line);
    return args;
  }
};

// Builds an answer with code 0 and the given version and download URL in data.
std::string Answer(const std::string& version, const std::string& url = "http://dl/setup.exe") {
  return "{\"code\":0,\"data\":{\"version\":\"" + version + "\",\"d_url\":\"" + url + "\"}}";
}

// The answer padded with blanks to size bytes.
std::string PaddedTo(std::string body, long long size) {
  // Pads with blanks to exactly size bytes, keeping the JSON valid while moving it across the size
  // limit.
  body.resize(size_t(size), ' ');
  return body;
}

// depth arrays, each holding the next.
std::string Nested(int depth) {
  return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

struct Site {
  std::string body;
  // The handler reads body on every request; body is declared first, so it is built before the
  // server and outlives it.
  RecordingServer server{[this](const RecordedRequest&) { return CannedAnswer::Ok(body); }};
  // The settings point at this server before Url calls ReleaseCheckUrl.
  explicit Site(std::string b) : body(std::move(b)) { UseServer(server); }
  QString Url() const { return ReleaseCheckUrl(); }
};

}  // namespace

TEST(ReleaseCheck, NewerReleaseStartsTheUpdaterWithBothArguments) {
  ProgramFolder folder(ZOLTA_PLAYER_5_0_1_23);
  // The download URL contains a space, so the expected first argument depends on its exact text.
  Site site(Answer("5.0.1.24", "http://127.0.0.1/setup 5.0.1.24.exe"));
  EXPECT_TRUE(RunReleaseCheck(site.Url(), folder.Player(), folder.dir));
  const auto args = folder.WaitForUpdaterArgs();
  // The first argument follows the download URL and is empty when the answer has none; the second
  // is the same in every case here.
  EXPECT_EQ(args, (std::vector<std::string>{"aHR0cDovLzEyNy4wLjAuMS9zZXR1cCA1LjAuMS4yNC5leGU=",
                                            "Wm9sdGE="}));
  const auto reqs = site.server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].version, "HTTP/1.1");
  // One plain HTTP/1.1 GET of the check path with its query, and nothing more.
  EXPECT_EQ(reqs[0].target, "/player-check_version?check_from=desktop");
}

TEST(ReleaseCheck, WhichAnswersStartTheUpdater) {
  struct Case {
    const char* what;
    const char* player;
    std::string body;
    bool starts;
  } cases[] = {
      {"newer", ZOLTA_PLAYER_5_0_1_23, Answer("5.0.1.24"), true},
      {"equal", ZOLTA_PLAYER_5_0_1_23, Answer("5.0.1.23"), false},
      {"older", ZOLTA_PLAYER_5_0_1_23, Answer("5.0.1.22"), false},
      {"three parts", ZOLTA_PLAYER_5_0_1_23, Answer("5.0.1"), false},
      {"three parts, player without version", ZOLTA_PLAYER_PLAIN, Answer("5.0.1"), true},
      {"fourth part above 255", ZOLTA_PLAYER_1_2_4_0, Answer("1.2.3.300"), true},
      {"first part 128", ZOLTA_PLAYER_5_0_1_23, Answer("128.0.0.0"), true},
      {"not four numbers", ZOLTA_PLAYER_PLAIN, Answer("5..1.2"), true},  // 1.0.0.0 > 0.0.0.0
      {"not four numbers, versioned player", ZOLTA_PLAYER_1_2_4_0, Answer("5.0.1.x"), false},
      {"not JSON", ZOLTA_PLAYER_PLAIN, "<html>5.0.1.24</html>", false},
      {"JSON but not an object", ZOLTA_PLAYER_PLAIN, "[\"5.0.1.24\"]", false},
      {"no data", ZOLTA_PLAYER_PLAIN, "{\"version\":\"5.0.1.24\"}", false},
      {"data not an object", ZOLTA_PLAYER_PLAIN, "{\"data\":\"5.0.1.24\"}", false},
      {"no version", ZOLTA_PLAYER_PLAIN, "{\"data\":{\"d_url\":\"http://x\"}}", true},
      {"version not text", ZOLTA_PLAYER_5_0_1_23, "{\"data\":{\"version\":6}}", false},
      {"empty body", ZOLTA_PLAYER_PLAIN, "", false},
      {"invalid UTF-8", ZOLTA_PLAYER_PLAIN, Answer("5.0.1.24", "http://dl/\xC6\xDF.exe"), false},
      {"padded to the size limit", ZOLTA_PLAYER_PLAIN,
       PaddedTo(Answer("5.0.1.24"), kMaxJsonAnswerBytes), true},
      {"padded past the size limit", ZOLTA_PLAYER_PLAIN,
       PaddedTo(Answer("5.0.1.24"), kMaxJsonAnswerBytes + 1), false},
      {"member nested within the limit", ZOLTA_PLAYER_PLAIN,
       "{\"x\":" + Nested(kMaxJsonDepth - 1) + ",\"data\":{\"version\":\"5.0.1.24\"}}", true},
      {"member nested too deep", ZOLTA_PLAYER_PLAIN,
       "{\"x\":" + Nested(kMaxJsonDepth) + ",\"data\":{\"version\":\"5.0.1.24\"}}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder(c.player);
    Site site(c.body);
    EXPECT_EQ(RunReleaseCheck(site.Url(), folder.Player(), folder.dir), c.starts);
    // Waits 5 s when a start is expected but only 100 ms otherwise, so refused cases do not each
    // stall for the full wait.
    const auto args = folder.WaitForUpdaterArgs(std::chrono::milliseconds(c.starts ? 5000 : 100));
    EXPECT_EQ(args.size(), c.starts ? 2u : 0u);
    // Exactly one request per check, whatever the answer, so a bad answer is never retried.
    EXPECT_EQ(site.server.Requests().size(), 1u);
  }
}

TEST(ReleaseCheck, MissingDownloadUrlGivesAnEmptyFirstArgument) {
  ProgramFolder folder(ZOLTA_PLAYER_5_0_1_23);
  Site site("{\"data\":{\"version\":\"5.0.1.24\"}}");
  EXPECT_TRUE(RunReleaseCheck(site.Url(), folder.Player(), folder.dir));
  EXPECT_EQ(folder.WaitForUpdaterArgs(), (std::vector<std::string>{"", "Wm9sdGE="}));
}

TEST(ReleaseCheck, FailedExchangesStartNothing) {
  ProgramFolder folder(ZOLTA_PLAYER_PLAIN);
  // Redirect and error statuses all fail, and the Location header is not followed, as the single
  // request shows.
  for (int status : {302, 404, 500}) {
    RecordingServer server([&](const RecordedRequest&) {
      CannedAnswer a = CannedAnswer::Ok(Answer("9.0.0.0"));
      a.status = status;
      a.headers.emplace_back("Location", "/player-check_version?check_from=desktop&again=1");
      return a;
    });
    UseServer(server);
    EXPECT_FALSE(RunReleaseCheck(ReleaseCheckUrl(), folder.Player(), folder.dir)) << status;
    EXPECT_EQ(server.Requests().size(), 1u) << status;
  }
  // A server that never answers must fail within 3 s, which the 800 ms time-out from UseServer
  // allows.
  RecordingServer silent([](const RecordedRequest&) {
    CannedAnswer a;
    a.silent = true;
    return a;
  });
  UseServer(silent);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunReleaseCheck(ReleaseCheckUrl(), folder.Player(), folder.dir));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  // A port that refuses connections, then an empty URL, must also return false without starting
  // the updater.
  const ClosedPort closed;
  UseHost(closed.HostPort());
  EXPECT_FALSE(RunReleaseCheck(ReleaseCheckUrl(), folder.Player(), folder.dir));
  EXPECT_FALSE(RunReleaseCheck("", folder.Player(), folder.dir));
  EXPECT_TRUE(folder.WaitForUpdaterArgs(std::chrono::milliseconds(100)).empty());
}

TEST(ReleaseCheck, MissingUpdaterIsSilent) {
  ProgramFolder folder(ZOLTA_PLAYER_5_0_1_23);
  // With the updater gone, even a newer version makes the check return false.
  fs::remove(folder.dir + "Update");
  Site site(Answer("5.0.1.24"));
  EXPECT_FALSE(RunReleaseCheck(site.Url(), folder.Player(), folder.dir));
}

TEST(ReleaseCheck, CheckThreadStartsTheUpdater) {
  ProgramFolder folder(ZOLTA_PLAYER_5_0_1_23);
  Site site(Answer("5.0.1.24",
                   "http://dl.example.com/\xE5\xAE\x89\xE8\xA3\x85\xE7\xA8\x8B\xE5\xBA\x8F.exe"));
  // The check runs from this object on its own; the test only waits for the arguments file, with a
  // download URL in UTF-8.
  new TCheckVersion(site.Url(), folder.Player(), folder.dir);
  EXPECT_EQ(folder.WaitForUpdaterArgs(),
            (std::vector<std::string>{"aHR0cDovL2RsLmV4YW1wbGUuY29tL+Wuieijheeoi+W6jy5leGU=",
                                      "Wm9sdGE="}));
}
