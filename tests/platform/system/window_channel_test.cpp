#include "platform/system/NamedObjects.h"

#include "platform/system/ThreadHelper.h"
#include "scratch_home.h"

#include <QLocalServer>

#include <future>

using namespace platform;

namespace {

class WindowChannelTest : public ScratchHomeTest {
 protected:
  // Sends from a worker while the main thread serves, as between two programs.
  bool Send(const std::string& title, const std::string& message, std::string* reply,
            int timeoutMs = 3000) {
    auto sent = std::async(std::launch::async, [=] {
      std::string r;
      bool ok = SendWindowMessage(title, message, &r, timeoutMs);
      return std::make_pair(ok, r);
    });
    EXPECT_TRUE(PumpUntil([&] {
      return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }, timeoutMs + 2000));
    auto result = sent.get();
    if (reply && result.first) *reply = result.second;
    return result.first;
  }
};

}  // namespace

TEST_F(WindowChannelTest, SendWaitsForTheWindowsReply) {
  std::vector<std::string> received;
  WindowChannel window("Zolta 播放器", [&](const std::string& m) {
    received.push_back(m);
    return "got " + std::to_string(m.size());
  });
  ASSERT_TRUE(window.Listening());
  std::string reply;
  EXPECT_TRUE(Send("Zolta 播放器", "/music/a b.mp3", &reply));
  EXPECT_EQ(reply, "got 14");
  std::string big(200000, 'x');
  big[0] = '\0';  // binary content survives
  EXPECT_TRUE(Send("Zolta 播放器", big, &reply));
  EXPECT_EQ(reply, "got 200000");
  EXPECT_TRUE(Send("Zolta 播放器", "", &reply));
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1], big);
  EXPECT_FALSE(Send("zolta 播放器", "x", &reply)) << "titles are exact";
}

TEST_F(WindowChannelTest, NothingIsSentWithoutTheWindow) {
  std::string reply = "unchanged";
  EXPECT_FALSE(Send("No Such Window", "x", &reply));
  EXPECT_EQ(reply, "unchanged");
  { WindowChannel gone("Closed", [](const std::string&) { return std::string(); }); }
  EXPECT_FALSE(Send("Closed", "x", &reply));
}

TEST_F(WindowChannelTest, ASilentWindowTimesOut) {
  QLocalServer silent;
  ASSERT_TRUE(silent.listen(QString::fromStdString(NamedObjectPath("window", "Silent"))));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Send("Silent", "x", nullptr, 300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(WindowChannelTest, TitleOfADeadWindowIsTakenOverButALiveOneIsKept) {
  // A socket file left behind, as by a window that crashed.
  const std::string path = NamedObjectPath("window", "Zolta");
  WriteWholeFile(path, "");
  WindowChannel first("Zolta", [](const std::string&) { return std::string("first"); });
  EXPECT_TRUE(first.Listening());
  WindowChannel second("Zolta", [](const std::string&) { return std::string("second"); });
  EXPECT_FALSE(second.Listening());
  std::string reply;
  EXPECT_TRUE(Send("Zolta", "x", &reply));
  EXPECT_EQ(reply, "first");
}

TEST_F(WindowChannelTest, AFailingHandlerRepliesEmptyAndReportsTheError) {
  int reported = 0;
  SetApplicationExceptionHandler([&](std::exception_ptr) { ++reported; });
  WindowChannel window("Thrower", [](const std::string&) -> std::string {
    throw std::runtime_error("handler failed");
  });
  std::string reply = "unchanged";
  EXPECT_TRUE(Send("Thrower", "x", &reply));
  EXPECT_EQ(reply, "");
  EXPECT_EQ(reported, 1);
  SetApplicationExceptionHandler(nullptr);
}
