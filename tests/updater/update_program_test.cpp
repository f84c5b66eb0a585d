// The real Update program: command line, single instance, failed downloads, rejected
// installers, and the whole hand-over to a good installer.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <sstream>

#include "UpdaterFixture.h"

namespace {

class UpdateProgramTest : public UpdaterFixture {
 protected:
  void SetUp() override {
    UpdaterFixture::SetUp();
    if (HasFatalFailure()) return;
    player_ = StartPlayer(progDir_, playerName_);
    ASSERT_GT(player_, 0);
    installer_ = root_ + "/installer";
  }

  // The state after an update that must not have gone on: nothing left in the temp
  // folder, the installer never ran, the player still runs and its file is still there.
  void ExpectNothingHappened(const std::string& what) {
    EXPECT_TRUE(FolderEntries(tempDir_).empty()) << what;
    EXPECT_FALSE(PathExists(record_)) << what;
    EXPECT_TRUE(Running(player_)) << what;
    EXPECT_TRUE(PathExists(progDir_ + "/" + playerName_)) << what;
  }

  std::vector<std::string> Args(const std::string& path) {
    // The updater's command line: the Base64 URL, then the Base64 player name.
    return {B64(server_.Url(path)), B64(playerName_)};
  }

  pid_t player_ = -1;
  std::string installer_;
};

TEST_F(UpdateProgramTest, BadCommandLinesEndAtOnceUntouched) {
  const std::string url = B64(server_.Url("/files/installer"));
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"no arguments", {}},
      {"one argument", {url}},
      {"parent folder", {url, B64("../x")}},
      {"folder part", {url, B64("a/b")}},
      {"backslash folder", {url, B64("..\\x")}},
      {"drive", {url, B64("C:x")}},
      {"wildcard", {url, B64("*")}},
      {"percent", {url, B64("%PATH%")}},
      {"dot", {url, B64(".")}},
      {"dot dot", {url, B64("..")}},
      {"empty name", {url, B64("")}},
      {"nothing but NULs", {url, B64(std::string(3, '\0'))}},
      {"not Base64", {url, "%%%"}},
  };
  for (const auto& c : cases) {
    // The updater exits with 0 even when it refuses, so the checks below tell the cases apart.
    EXPECT_EQ(RunUpdate(c.args, 10000), 0) << c.what;
    // An entry in the runtime folder would mean the guard was created before the name was checked.
    EXPECT_TRUE(FolderEntries(runtimeDir_).empty()) << c.what << ": a lock was taken";
    ExpectNothingHappened(c.what);
  }
  // None of the 13 cases reaches the server.
  EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(UpdateProgramTest, SecondUpdaterEndsAtOnceAndLeavesTheFirstAlone) {
  std::atomic<bool> release{false};
  server_.Http().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    // Holds the first updater's download for up to 1500 × 10 ms = 15 s, or until released.
    for (int i = 0; i < 1500 && !release && !server_.Stopping(); ++i) server_.Nap(10);
    res.set_content("late and unsigned", "application/octet-stream");
  });
  pid_t first = StartUpdate(Args("/slow"));
  // Waits up to 10 s for the first request, so the first updater holds the guard and is
  // downloading.
  for (int i = 0; i < 1000 && server_.Requests() == 0; ++i) server_.Nap(10);
  ASSERT_EQ(server_.Requests(), 1);

  // A second updater with a servable installer must end at once with 0.
  EXPECT_EQ(RunUpdate(Args("/files/installer"), 10000), 0);
  // The second updater makes no request of its own.
  EXPECT_EQ(server_.Requests(), 1);
  EXPECT_TRUE(Running(first));

  // Releasing sends an unsigned body, which the first updater must delete.
  release = true;
  int status = 0;
  ASSERT_TRUE(WaitExit(first, 20000, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectNothingHappened("after the first updater");
}

TEST_F(UpdateProgramTest, FailedDownloadLeavesNothing) {
  MakeInstaller(installer_, &pki_->one);
  server_.Http().Get("/error", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("no", "text/plain");
  });
  server_.Http().Get("/truncated", [this](const httplib::Request&, httplib::Response& res) {
    const std::string bytes = ReadFileBytes(installer_);
    res.set_content_provider(bytes.size(), "application/octet-stream",
                             [bytes](size_t, size_t, httplib::DataSink& sink) {
                               // Sends half the announced length, then aborts the response.
                               sink.write(bytes.data(), bytes.size() / 2);
                               return false;
                             });
  });
  // Signing the updater leaves only the download failures to refuse the installer.
  Sign(pki_->one, progDir_ + "/Update");
  for (const char* path : {"/error", "/truncated", "/files/missing"}) {
    EXPECT_EQ(RunUpdate(Args(path)), 0) << path;
    ExpectNothingHappened(path);
  }
  // One request for each of the three paths.
  EXPECT_EQ(server_.Requests(), 3);
}

TEST_F(UpdateProgramTest, RejectedInstallersAreDeletedAndNeverStarted) {
  const std::string good = root_ + "/good";
  MakeInstaller(good, &pki_->one);
  MakeInstaller(root_ + "/unsigned", nullptr);
  MakeInstaller(root_ + "/other-signer", &pki_->two);
  MakeInstaller(root_ + "/stranger", &pki_->stranger);
  std::string tampered = ReadFileBytes(good);
  // Changed bytes must fail the signature check.
  tampered[tampered.find("exit 0")] = '#';  // the script would now run into the signature
  WriteFileBytes(root_ + "/tampered", tampered);
  // Each file is served as /files/<name>.
  for (const char* name : {"unsigned", "other-signer", "stranger", "tampered", "good"})
    Serve(name, root_ + "/" + name);

  // Signed by the updater's own signer, yet the updater itself is not signed yet.
  EXPECT_EQ(RunUpdate(Args("/files/good")), 0);
  // With no signer of its own there is nothing to match, so even a good installer is refused.
  ExpectNothingHappened("unsigned updater");

  Sign(pki_->one, progDir_ + "/Update");
  for (const char* name : {"unsigned", "other-signer", "stranger", "tampered"}) {
    EXPECT_EQ(RunUpdate(Args(std::string("/files/") + name)), 0) << name;
    ExpectNothingHappened(name);
  }
  // One request for the unsigned-updater run and four for the rejected installers.
  EXPECT_EQ(server_.Requests(), 5);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(UpdateProgramTest, GoodInstallerEndsThePlayersAndIsHandedOver) {
  MakeInstaller(installer_, &pki_->one);
  Serve("installer", installer_);
  Sign(pki_->one, progDir_ + "/Update");
  std::string upper = playerName_;
  // An upper-case copy in another folder must also be ended, while a longer name starting with the
  // same name must not.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  pid_t shouting = StartPlayer(root_ + "/other", upper);
  pid_t longer = StartPlayer(root_ + "/other", playerName_ + "Longer");
  ASSERT_GT(shouting, 0);
  ASSERT_GT(longer, 0);
  // A script left by an earlier update is overwritten.
  ASSERT_EQ(RunTool({"mkdir", "-p", tempDir_}), 0);
  // A stale script that would exit with 3 if it were left as it is.
  WriteFileBytes(tempDir_ + "/delme.sh", "exit 3\n");

  EXPECT_EQ(RunUpdate(Args("/files/installer")), 0);

  for (pid_t pid : {player_, shouting}) {
    int status = 0;
    ASSERT_TRUE(WaitExit(pid, 10000, &status)) << "a player was not ended";
    // The players are ended by SIGTERM.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  }
  EXPECT_TRUE(Running(longer));

  ASSERT_TRUE(WaitForFile(record_, 15000)) << "the installer did not run";
  std::vector<std::string> lines = Lines(ReadFileBytes(record_));
  // The record holds four lines: the installer's path, "1", "[/SILENT]", then its session and
  // terminal.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind(tempDir_ + "/", 0), 0u) << lines[0];  // started from the temp folder
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2], "[/SILENT]");
  // Detached: a session of its own (not ours), no terminal.
  EXPECT_NE(lines[3], "sid=" + std::to_string(getsid(0)) + " tty=0");
  EXPECT_NE(lines[3].find(" tty=0"), std::string::npos) << lines[3];

  // The script removes the player's file but leaves Update itself.
  EXPECT_FALSE(PathExists(progDir_ + "/" + playerName_)) << "the player's file is still there";
  EXPECT_TRUE(PathExists(progDir_ + "/Update"));
  // Waits up to 5 s for the script to delete itself.
  for (int i = 0; i < 500 && PathExists(tempDir_ + "/delme.sh"); ++i) server_.Nap(10);
  EXPECT_FALSE(PathExists(tempDir_ + "/delme.sh")) << "the script did not delete itself";
  // Only the installer itself stays in the temp folder.
  std::vector<std::string> left = FolderEntries(tempDir_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(tempDir_ + "/" + left[0], lines[0]);
  struct stat st {};
  ASSERT_EQ(stat(lines[0].c_str(), &st), 0);
  // 0700 comes from the chmod in FormCreate.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(server_.Requests(), 1);
}

// A player file that cannot be removed must keep the installer from running.
TEST_F(UpdateProgramTest, PlayerFileThatStaysBlocksTheInstaller) {
  MakeInstaller(installer_, &pki_->one);
  Serve("installer", installer_);
  Sign(pki_->one, progDir_ + "/Update");
  // In place of the player's file a folder, which the script's rm cannot remove.
  const std::string stuck = progDir_ + "/" + playerName_;
  // The player's file is replaced by a folder that has an entry inside it.
  ASSERT_EQ(RunTool({"rm", "-f", stuck}), 0);
  ASSERT_EQ(RunTool({"mkdir", "-p", stuck + "/inside"}), 0);

  EXPECT_EQ(RunUpdate(Args("/files/installer")), 0);
  ASSERT_TRUE(WaitExit(player_, 10000)) << "the player was not ended";
  // The script must appear within 5 s of the run.
  ASSERT_TRUE(WaitForFile(tempDir_ + "/delme.sh", 5000));
  // Allows up to 25 s for the script to give up and delete itself.
  for (int i = 0; i < 2500 && PathExists(tempDir_ + "/delme.sh"); ++i) server_.Nap(10);
  EXPECT_FALSE(PathExists(tempDir_ + "/delme.sh")) << "the script did not give up";
  // A further 300 ms, so an installer started late would have written its record.
  server_.Nap(300);
  EXPECT_FALSE(PathExists(record_)) << "the installer ran although the player's file stayed";
  EXPECT_TRUE(PathExists(stuck + "/inside"));
}

}  // namespace
