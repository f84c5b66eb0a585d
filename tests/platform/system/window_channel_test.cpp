/*
 * WindowChannel listens on a local socket named through NamedObjectPath("window", title).
 * SendWindowMessage connects to it, sends a message and waits for the handler's reply. The
 * fixture's Send runs the sender on another thread while the main thread pumps Qt events to serve
 * the channel, as two programs would. The cases cover exact title matching, the kMaxWindowMessage
 * bound, binary and empty content, a leftover socket file, a throwing handler, and limits on
 * oversized, flooding and silent connections.
 */
#include "platform/system/NamedObjects.h"

#include "platform/system/ThreadHelper.h"
#include "scratch_home.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <future>

using namespace platform;

namespace {

class WindowChannelTest : public ScratchHomeTest {
 protected:
  // Sends from a worker while the main thread serves, as between two programs.
  bool Send(const std::string& title, const std::string& message, std::string* reply,
            int timeoutMs = 3000) {
    // The lambda copies title, message and timeout, since it runs on its own thread.
    auto sent = std::async(std::launch::async, [=] {
      std::string r;
      bool ok = SendWindowMessage(title, message, &r, timeoutMs);
      return std::make_pair(ok, r);
    });
    // Pumps for timeoutMs plus 2 s, so the sender's own timeout should end it first; the EXPECT
    // fails if it does not.
    EXPECT_TRUE(PumpUntil([&] {
      return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }, timeoutMs + 2000));
    // get() waits for the sender to return even when the pump bound has passed.
    auto result = sent.get();
    // *reply is written only on success, so a failed send leaves the caller's string unchanged.
    if (reply && result.first) *reply = result.second;
    return result.first;
  }
};

}  // namespace

TEST_F(WindowChannelTest, SendWaitsForTheWindowsReply) {
  std::vector<std::string> received;
  WindowChannel window("Zolta 播放器", [&](const std::string& m) {
    received.push_back(m);
    // The reply carries the received length: "got 14" shows every byte of "/music/a b.mp3"
    // arrived.
    return "got " + std::to_string(m.size());
  });
  ASSERT_TRUE(window.Listening());
  std::string reply;
  EXPECT_TRUE(Send("Zolta 播放器", "/music/a b.mp3", &reply));
  EXPECT_EQ(reply, "got 14");
  std::string big(kMaxWindowMessage, 'x');
  // A NUL in front shows the message is carried by length, not cut at its first NUL; received[1]
  // is compared whole.
  big[0] = '\0';  // binary content survives
  EXPECT_TRUE(Send("Zolta 播放器", big, &reply));
  EXPECT_EQ(reply, "got " + std::to_string(kMaxWindowMessage));
  // An empty message still reaches the handler and makes the third entry.
  EXPECT_TRUE(Send("Zolta 播放器", "", &reply));
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1], big);
  // One byte over kMaxWindowMessage is refused, and the handler is not called.
  EXPECT_FALSE(Send("Zolta 播放器", big + "x", &reply)) << "longer messages are not carried";
  EXPECT_EQ(received.size(), 3u);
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
  // A bare QLocalServer takes the channel's path but never reads or answers, so the sender must
  // give up after its 300 ms timeout.
  ASSERT_TRUE(silent.listen(QString::fromStdString(NamedObjectPath("window", "Silent"))));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Send("Silent", "x", nullptr, 300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(WindowChannelTest, TitleOfADeadWindowIsTakenOverButALiveOneIsKept) {
  // A socket file left behind, as by a window that crashed.
  const std::string path = NamedObjectPath("window", "Zolta");
  // An empty regular file at the socket path. The first channel still listens, while the second,
  // facing a live listener, does not, and replies keep coming from the first.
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
  // Counts reports. The handler's throw becomes one report and an empty reply, while Send itself
  // succeeds.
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

TEST_F(WindowChannelTest, OversizedSilentAndSurplusConnectionsAreDropped) {
  int handled = 0;
  WindowChannel window("Bounded", [&](const std::string&) {
    ++handled;
    return std::string("ok");
  });
  ASSERT_TRUE(window.Listening());
  const QString path = QString::fromStdString(NamedObjectPath("window", "Bounded"));
  // Raw sockets speak to the channel directly, without SendWindowMessage.
  auto connect = [&] {
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(path);
    EXPECT_TRUE(s->waitForConnected(3000));
    return s;
  };
  // Pumps the main loop so the channel can act, while waitForReadyRead(1) lets the client socket
  // notice the close. True once the socket is unconnected.
  auto dropped = [&](QLocalSocket& s, int ms) {
    return PumpUntil([&] {
      s.waitForReadyRead(1);
      return s.state() == QLocalSocket::UnconnectedState;
    }, ms);
  };

  // A frame that announces more than a message may hold: cut off, never handled.
  auto huge = connect();
  huge->write(QByteArray("\xff\xff\xff\x00", 4) + QByteArray(64, 'x'));
  EXPECT_TRUE(dropped(*huge, 10000));

  // Many frames in one write: a few are answered, then the connection ends.
  auto flood = connect();
  QByteArray frames;
  // 1000 five-byte frames go out in one write. Between 1 and 8 of them are handled before the
  // channel closes the connection.
  for (int i = 0; i < 1000; ++i) frames += QByteArray("\x01\x00\x00\x00y", 5);
  flood->write(frames);
  EXPECT_TRUE(dropped(*flood, 10000));
  EXPECT_GT(handled, 0);
  EXPECT_LE(handled, 8);

  // Connections that send nothing: a few are kept, and only for about a second.
  std::vector<std::unique_ptr<QLocalSocket>> silent;
  // Ten connections that never write. Each must be closed by the channel within 30 s, and
  // afterwards a normal Send still gets "ok".
  for (int i = 0; i < 10; ++i) silent.push_back(connect());
  for (auto& s : silent) EXPECT_TRUE(dropped(*s, 30000));
  std::string reply;
  EXPECT_TRUE(Send("Bounded", "after", &reply)) << "the window still answers";
  EXPECT_EQ(reply, "ok");
}
