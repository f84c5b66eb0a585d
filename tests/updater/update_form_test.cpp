// The updater's form in this process: argument decoding, RunDL's results and bounds, and
// the error box for a failure of the update run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <stdexcept>

#include "UpdaterFixture.h"
#include "platform/xldownload/XLDownload.h"
#include "updater/untUpdateMain.h"

namespace {

// DecodeArgument and IsBareFileName tried directly, without a form or the server.
TEST(UpdateArguments, DecodeAndBareNames) {
  EXPECT_EQ(DecodeArgument("YS5leGU="), "a.exe");
  // The length 7 keeps both NUL bytes in the string, so this checks that trailing NULs are
  // chopped.
  EXPECT_EQ(DecodeArgument(QByteArray::fromStdString(B64(std::string("Zolta\0\0", 7)))), "Zolta");
  // Non-ASCII text must survive Base64 and UTF-8 decoding unchanged.
  EXPECT_EQ(DecodeArgument(QByteArray::fromStdString(B64("升级"))), QString::fromUtf8("升级"));
  // Input that is not Base64 yields an empty string, which IsBareFileName then refuses.
  EXPECT_EQ(DecodeArgument("%%%"), "");

  const struct {
    const char* name;
    bool bare;
  } cases[] = {
      {"Zolta", true},      {"Zolta.exe", true}, {"my player 5", true}, {"..x", true},
      {"", false},          {".", false},        {"..", false},         {"../x", false},
      {"a/b", false},       {"a\\b", false},     {"C:x", false},        {"*", false},
      {"a?", false},        {"a\"b", false},     {"<a", false},         {"a>", false},
      {"a|b", false},       {"%x%", false},
  };
  // Streaming the name makes a failing case identify itself.
  for (const auto& c : cases) EXPECT_EQ(IsBareFileName(QString::fromUtf8(c.name)), c.bare) << c.name;
  // An embedded NUL cannot be written in the C-string table above, so it is tried on its own.
  EXPECT_FALSE(IsBareFileName(QString("a") + QChar(0) + "b"));
}

class UpdateFormTest : public UpdaterFixture {
 protected:
  void SetUp() override {
    UpdaterFixture::SetUp();
    if (HasFatalFailure()) return;
    // RunDL and KillSelf run in this process, so the fixture's cache and runtime folders are set
    // here instead of only in the child environment.
    setenv("XDG_CACHE_HOME", env_["XDG_CACHE_HOME"].c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    server_.Http().Get("/file", [](const httplib::Request&, httplib::Response& res) {
      // 50000 bytes of 'q', compared byte for byte after each good download.
      res.set_content(std::string(50000, 'q'), "application/octet-stream");
    });
  }
  // A form whose run ends at once (no name), to call RunDL and KillSelf on.
  static Tfrm_LiveUpdate* IdleForm() { return new Tfrm_LiveUpdate({}); }
};

TEST_F(UpdateFormTest, RunDLResults) {
  std::unique_ptr<Tfrm_LiveUpdate> form(IdleForm());
  const std::string file = root_ + "/download";
  const QString target = QString::fromStdString(file);
  // XLTaskFinished is 11, a finished download.
  EXPECT_EQ(form->RunDL(QString::fromStdString(server_.Url("/file")), target), platform::XLTaskFinished);
  EXPECT_EQ(ReadFileBytes(file), std::string(50000, 'q'));
  // A path the server does not know gives XLTaskFailed (12) and leaves no file behind.
  EXPECT_EQ(form->RunDL(QString::fromStdString(server_.Url("/none")), target + "2"), platform::XLTaskFailed);
  EXPECT_FALSE(PathExists(file + "2"));
  // An empty target means the download is never started, hence -1.
  EXPECT_EQ(form->RunDL(QString::fromStdString(server_.Url("/file")), ""), -1);
}

TEST_F(UpdateFormTest, RunDLServesMessagesAndGivesUpAtItsLimit) {
  server_.Http().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream",
                                     [this](size_t offset, httplib::DataSink& sink) {
                                       // The first chunk goes at once, then each 4-byte chunk
                                       // waits 100 ms; 100000 bytes would take 25000 chunks, about
                                       // 2500 s, far past the limit.
                                       if (offset > 0) server_.Nap(100);
                                       return !server_.Stopping() && offset < 100000 &&
                                              sink.write("slow", 4);
                                     });
  });
  std::unique_ptr<Tfrm_LiveUpdate> form(IdleForm());
  // An 800 ms limit instead of the default half hour.
  form->DownloadLimitMs = 800;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  // Ticks are counted only if RunDL serves the event loop while it waits; 800 ms at 20 ms per tick
  // allows about 40.
  timer.start(20);
  QElapsedTimer clock;
  clock.start();
  const std::string file = root_ + "/slow download";
  EXPECT_EQ(form->RunDL(QString::fromStdString(server_.Url("/slow")), QString::fromStdString(file)),
            -1);
  // Giving up must happen near the limit, well before 5 s.
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_GT(ticks, 10) << "the message queue was not served while waiting";
  EXPECT_FALSE(PathExists(file));
  EXPECT_FALSE(PathExists(file + ".part"));
}

// A release service whose installer never ends, or announces more than any installer is:
// the download fails (12) at the limit and leaves nothing in the folder.
TEST_F(UpdateFormTest, RunDLRefusesAnInstallerPastItsSizeLimit) {
  const auto endless = [this](size_t, httplib::DataSink& sink) {
    // 64 KiB per chunk, sent for as long as the server runs, so the body has no end.
    static const std::string chunk(64 * 1024, 'e');
    return !server_.Stopping() && sink.write(chunk.data(), chunk.size());
  };
  server_.Http().Get("/endless", [endless](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", endless);
  });
  server_.Http().Get("/huge", [endless](const httplib::Request&, httplib::Response& res) {
    // Announces a length of 5 GiB, above the 1 GiB default limit.
    res.set_content_provider(size_t(5) << 30, "application/octet-stream",
                             [endless](size_t offset, size_t, httplib::DataSink& sink) {
                               return endless(offset, sink);
                             });
  });
  std::unique_ptr<Tfrm_LiveUpdate> form(IdleForm());
  EXPECT_EQ(form->DownloadMaxBytes, uint64_t(1) << 30);
  const std::string file = root_ + "/setup.exe";
  // Announced past the 1 GiB limit: refused before the body.
  EXPECT_EQ(form->RunDL(QString::fromStdString(server_.Url("/huge")), QString::fromStdString(file)),
            platform::XLTaskFailed);
  EXPECT_FALSE(PathExists(file));
  EXPECT_FALSE(PathExists(file + ".part"));
  // Without an end: refused as it passes the limit.
  form->DownloadMaxBytes = uint64_t(4) << 20;
  // At 4 MiB the endless body passes the limit after 64 chunks of 64 KiB.
  EXPECT_EQ(
      form->RunDL(QString::fromStdString(server_.Url("/endless")), QString::fromStdString(file)),
      platform::XLTaskFailed);
  EXPECT_FALSE(PathExists(file));
  EXPECT_FALSE(PathExists(file + ".part"));
  // A real installer still comes whole.
  EXPECT_EQ(form->RunDL(QString::fromStdString(server_.Url("/file")), QString::fromStdString(file)),
            platform::XLTaskFinished);
  // A 50000-byte file stays below the lowered limit and still arrives whole.
  EXPECT_EQ(ReadFileBytes(file), std::string(50000, 'q'));
}

TEST_F(UpdateFormTest, FailureOfTheRunIsShownInTheErrorBox) {
  // A cache folder below a plain file: the temp folder cannot be made.
  WriteFileBytes(root_ + "/plain", "x");
  // A folder cannot be made below a regular file, so the temp folder fails.
  setenv("XDG_CACHE_HOME", (root_ + "/plain/cache").c_str(), 1);
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int polls = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (++polls > 500) QApplication::exit(1);  // no box within ten seconds
    // The box is run with exec inside the form's constructor, so this timer fires within its modal
    // loop.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    // Accepting ends the box's loop and lets the constructor return.
    box->accept();
  });
  watcher.start(20);
  // The constructor runs FormCreate, so the box appears and is answered before this statement
  // ends.
  std::unique_ptr<Tfrm_LiveUpdate> form(
      new Tfrm_LiveUpdate({QString::fromStdString(B64(server_.Url("/file"))),
                           QString::fromStdString(B64(playerName_))}));
  watcher.stop();
  EXPECT_EQ(title, QString::fromUtf8("升级"));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_TRUE(text.contains("plain")) << text.toStdString();
  // The failure comes before any download starts.
  EXPECT_EQ(server_.Requests(), 0);

  // After the box the form closes, which ends the program.
  bool closed = false;
  // Connecting after construction still sees the close, because the close was posted as a queued
  // call.
  QObject::connect(form.get(), &Tfrm_LiveUpdate::closed, [&] { closed = true; });
  QElapsedTimer clock;
  clock.start();
  while (!closed && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(closed);
}

TEST_F(UpdateFormTest, UnwritableScriptStartsNothing) {
  std::unique_ptr<Tfrm_LiveUpdate> form(IdleForm());
  // A folder named delme.sh, with an entry inside it, stands where the script file must go.
  ASSERT_EQ(RunTool({"mkdir", "-p", tempDir_ + "/delme.sh/in the way"}), 0);
  const std::string installer = root_ + "/installer";
  MakeInstaller(installer, nullptr);
  const std::string victim = root_ + "/victim";
  WriteFileBytes(victim, "keep me");
  // Both a full path and a bare name must throw.
  EXPECT_THROW(form->KillSelf(QString::fromStdString(victim), QString::fromStdString(installer)),
               std::runtime_error);
  EXPECT_THROW(form->KillSelf("victim", QString::fromStdString(installer)), std::runtime_error);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) QCoreApplication::processEvents();
  EXPECT_TRUE(PathExists(victim));
  EXPECT_FALSE(PathExists(record_));
}

}  // namespace
