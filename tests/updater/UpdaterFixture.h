// Scene for running the real Update program: private folders below a folder whose name
// holds blanks, quotes, '$' and backticks, throw-away certificates, a server on 127.0.0.1,
// stand-in players (copies of sleep) and a stand-in installer that records its start.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../platform/codesign/TestPki.h"
#include "../platform/xldownload/LoopbackServer.h"

std::string B64(const std::string& text);
bool PathExists(const std::string& path);
// Entries of a folder, "." and ".." left out; empty when it does not exist.
std::vector<std::string> FolderEntries(const std::string& dir);
// Single-quoted shell word for s.
std::string ShellWord(const std::string& s);

class UpdaterFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts program with args under the child environment; its pid.
  pid_t Spawn(const std::string& program, const std::vector<std::string>& args);
  // Waits at most ms for pid to end: true and *status set when it did.
  bool WaitExit(pid_t pid, int ms, int* status = nullptr);
  // Runs the updater copy in the program folder to its end (bounded); its exit code, or -1.
  int RunUpdate(const std::vector<std::string>& args, int ms = 20000);
  pid_t StartUpdate(const std::vector<std::string>& args);

  // A copy of sleep at dir/name, started; remembered for clean-up.
  pid_t StartPlayer(const std::string& dir, const std::string& name);
  bool Running(pid_t pid) { return !WaitExit(pid, 0); }

  // Writes the stand-in installer to path; signs it with signer when given.
  void MakeInstaller(const std::string& path, const TestSigner* signer);
  void Sign(const TestSigner& signer, const std::string& path);
  // Serves the bytes of file at path on the server.
  void Serve(const std::string& path, const std::string& file);
  // Waits at most ms for path to exist.
  static bool WaitForFile(const std::string& path, int ms);

  std::string root_;        // our scratch folder
  std::string base_;        // the awkwardly named folder below it
  std::string progDir_;     // holds Update and the player, ending without '/'
  std::string tempDir_;     // the updater's private temp folder, ending without '/'
  std::string runtimeDir_;
  std::string record_;      // written by the installer when it runs
  std::string playerName_;  // unique per test, so no other test's process is touched
  std::unique_ptr<TestPki> pki_;
  std::map<std::string, std::string> env_;
  LoopbackServer server_;

 private:
  std::set<pid_t> children_;  // started and not yet reaped
  std::map<std::string, std::string> served_;
};
