/*
 * Prepares each updater test with a temporary tree whose base folder name holds quotes, a dollar
 * sign and backticks, a test PKI, a private environment map and a copy of the Update program.
 * StartUpdate and StartPlayer both go through Spawn. Spawn builds argv and envp from env_, sends
 * the child's output to child.log and records the pid in children_. WaitExit removes a pid once
 * the child is reaped, and TearDown kills and reaps whatever is left before deleting the tree. The
 * HTTP handler serves only files registered with Serve, keyed by the path after /files/.
 */
#include "UpdaterFixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

// Returns the base64 encoding of the text's bytes.
std::string B64(const std::string& text) {
  return QByteArray::fromStdString(text).toBase64().toStdString();
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symlink still counts as present.
  return lstat(path.c_str(), &st) == 0;
}

// Returns the entry names without "." and "..", in readdir order; a folder that cannot be opened
// gives an empty list.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
  }
  return out;
}

std::string ShellWord(const std::string& s) {
  std::string out = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen), so "it's" becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void UpdaterFixture::SetUp() {
  char tmpl[] = "/tmp/zolta-update-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  root_ = tmpl;
  // The base path holds a quote, double quotes, $HOME and `id`, so a path that reached a shell
  // unquoted would be split or expanded.
  base_ = root_ + "/it's a \"folder\" $HOME `id` here";
  progDir_ = base_ + "/program files";
  const std::string cache = base_ + "/cache dir";
  tempDir_ = cache + "/Zolta/tmp";
  runtimeDir_ = root_ + "/runtime";
  record_ = base_ + "/installer ran";
  ASSERT_EQ(RunTool({"mkdir", "-p", progDir_, cache, root_ + "/home", root_ + "/pki",
                     root_ + "/other", runtimeDir_}),
            0);
  chmod(runtimeDir_.c_str(), 0700);
  pki_ = std::make_unique<TestPki>(root_ + "/pki");
  // The player name combines this process's id with a random number below 1000000.
  playerName_ = "ZoltaT" + std::to_string(getpid()) + "x" +
                std::to_string(QRandomGenerator::global()->bounded(1000000));

  // Copies the test's own environment; the lines below then override the entries that point into
  // the tree.
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) env_[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  env_["HOME"] = root_ + "/home";
  env_["XDG_CACHE_HOME"] = cache;
  env_["XDG_RUNTIME_DIR"] = runtimeDir_;
  env_["SSL_CERT_FILE"] = pki_->rootPem;
  env_["QT_QPA_PLATFORM"] = "offscreen";

  ASSERT_EQ(RunTool({"cp", ZOLTA_UPDATE_PATH, progDir_ + "/Update"}), 0);
  // Group 1 of the pattern is the path after /files/. Unknown paths get 404, and the file is read
  // at request time, so it is served as it is then.
  server_.Http().Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    auto it = served_.find(req.matches[1]);
    if (it == served_.end()) {
      res.status = 404;
      return;
    }
    res.set_content(ReadFileBytes(it->second), "application/octet-stream");
  });
}

void UpdaterFixture::TearDown() {
  // Iterates over a copy because WaitExit erases from children_ inside the loop.
  for (pid_t pid : std::set<pid_t>(children_)) {
    kill(pid, SIGKILL);
    WaitExit(pid, 5000);
  }
  RunTool({"rm", "-rf", root_});
}

pid_t UpdaterFixture::Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  std::vector<std::string> envText;
  for (auto& [k, v] : env_) envText.push_back(k + "=" + v);
  std::vector<char*> e;
  for (auto& s : envText) e.push_back(s.data());
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = root_ + "/child.log";
  // The child's descriptor 1 opens child.log for appending and descriptor 2 is then duplicated
  // from it, so both streams of every child go to one log.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // The child's environment is env_ alone; posix_spawn returns an error number instead of setting
  // errno.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  children_.insert(pid);
  return pid;
}

bool UpdaterFixture::WaitExit(pid_t pid, int ms, int* status) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    // ECHILD means the pid is no longer a child to wait for, which also counts as exited; st then
    // stays 0.
    if (r == pid || (r < 0 && errno == ECHILD)) {
      children_.erase(pid);
      if (status) *status = st;
      return true;
    }
    // On timeout the pid stays in children_, so TearDown still kills it.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

pid_t UpdaterFixture::StartUpdate(const std::vector<std::string>& args) {
  return Spawn(progDir_ + "/Update", args);
}

int UpdaterFixture::RunUpdate(const std::vector<std::string>& args, int ms) {
  pid_t pid = StartUpdate(args);
  int status = 0;
  if (pid < 0 || !WaitExit(pid, ms, &status)) return -1;
  // Returns -1 when spawning fails, on timeout, or when the child ended by a signal; otherwise
  // returns its exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t UpdaterFixture::StartPlayer(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name;
  // Copies /bin/sleep under the given name so that a process of that name runs for 30 seconds.
  if (RunTool({"cp", "/bin/sleep", path}) != 0) return -1;
  return Spawn(path, {"30"});
}

void UpdaterFixture::MakeInstaller(const std::string& path, const TestSigner* signer) {
  // Records its arguments, session and terminal; exits before the appended signature.
  WriteFileBytes(path,
                 "#!/bin/sh\n"
                 "r=" + ShellWord(record_) + "\n"
                 "{ echo \"$0\"; echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done\n"
                 "  echo \"sid=$(cut -d' ' -f6 /proc/$$/stat) tty=$(cut -d' ' -f7 /proc/$$/stat)\"\n"
                 "} > \"$r.tmp\"\n"
                 "mv \"$r.tmp\" \"$r\"\n"
                 "exit 0\n");
  chmod(path.c_str(), 0755);
  if (signer) Sign(*signer, path);
}

void UpdaterFixture::Sign(const TestSigner& signer, const std::string& path) {
  // The signing tool takes the key, the certificate and the file; a non-zero exit fails the test.
  ASSERT_EQ(RunTool({ZOLTA_SIGN_PATH, signer.key, signer.cert, path}), 0);
}

void UpdaterFixture::Serve(const std::string& path, const std::string& file) {
  // Registering the same path again replaces the file served for it.
  served_[path] = file;
}

bool UpdaterFixture::WaitForFile(const std::string& path, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Checks every 10 ms until the path appears or the time runs out.
  while (!PathExists(path)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
