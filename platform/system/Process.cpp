/*
 * Starts programs without a shell and signals the user's processes by executable name.
 * StartProcess and RunProcess both resolve the program on PATH before forking and build argv from
 * strings that outlive the fork. Each hands ExecChild the write end of a close-on-exec pipe: a
 * successful exec closes it with nothing written, while a failure writes errno, so a read of zero
 * bytes means the program started. StartProcess double-forks into a new session so the program is
 * never its child; RunProcess forks once and waits against a deadline with WaitForChild, killing
 * the child on timeout. KillProcessesByName scans /proc.
 */
#include "platform/system/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The program as execv needs it: a name without '/' is looked up on PATH here, before
// fork, since only async-signal-safe calls may run in the child.
std::string ResolveProgram(const std::string& program) {
  // An empty name, or one that already holds '/', is returned unchanged.
  if (program.empty() || program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::string::size_type start = 0;
  // The loop runs while start <= size, so a trailing ':' still yields a final empty entry. Empty
  // entries mean ".": "a::b" tries "a", "." and "b".
  while (start <= dirs.size()) {
    std::string::size_type end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    struct stat st {};
    // access alone would accept a searchable folder; the stat and S_ISREG test rejects it.
    if (access(candidate.c_str(), X_OK) == 0 && stat(candidate.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
      return candidate;
    start = end + 1;
  }
  // When nothing matches, the bare name comes back, and callers detect this because it holds no
  // '/'.
  return program;
}

// The pointers point into the buffers of strings, so strings must stay alive and unchanged until
// execv. The final nullptr is the terminator execv requires.
std::vector<char*> ArgvOf(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs in the grandchild: clean signals and streams, then exec. Reports errno on the pipe.
[[noreturn]] void ExecChild(const char* file, char* const argv[], int errFd) {
  sigset_t none;
  sigemptyset(&none);
  // The signal mask and ignored signals would otherwise carry over into the new program, so both
  // are reset to defaults.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
  // If /dev/null cannot be opened, the standard streams are left as inherited.
  int devNull = open("/dev/null", O_RDWR);
  if (devNull >= 0) {
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    if (devNull > 2) close(devNull);
  }
  // Nothing else of ours (lock files, sockets) may live on in the program.
  // (errFd is close-on-exec already.)
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < 4096; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  execv(file, argv);
  // execv returns only on failure. errno is sent as exactly sizeof(int) bytes, which the parent
  // reads into its own int.
  int err = errno;
  ssize_t ignored = write(errFd, &err, sizeof err);
  (void)ignored;
  // _exit rather than exit, so the parent's atexit handlers and copied stdio buffers do not run in
  // the child.
  _exit(127);
}

// Waits for the child pid to end, at most timeoutMs; reaps it into *status.
bool WaitForChild(pid_t pid, int timeoutMs, int* status) {
  // The deadline is fixed once; left() gives the remaining milliseconds clamped at 0, so each poll
  // waits only for what is left of the budget.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto left = [&] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  deadline - std::chrono::steady_clock::now()).count();
    return int(ms < 0 ? 0 : ms);
  };
  // A pidfd wakes exactly when the child ends; without one, poll its state.
  int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    // The WNOHANG check comes first, so a child that has already ended is reaped at once. A
    // timeoutMs of 0 gives one check and then false.
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) break;
    // Any error other than EINTR, such as ECHILD, ends the wait as a failure.
    if (r < 0 && errno != EINTR) {
      if (pidfd >= 0) close(pidfd);
      return false;
    }
    if (left() == 0) {
      if (pidfd >= 0) close(pidfd);
      return false;
    }
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      // The poll result is ignored: after readiness, timeout or a signal, the loop checks waitpid
      // again.
      poll(&p, 1, left());
    } else {
      // Without a pidfd the state is checked every 2 ms until the deadline.
      usleep(2000);
    }
  }
  if (pidfd >= 0) close(pidfd);
  return true;
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  // Qt's case-insensitive compare also folds non-ASCII letters, which a byte compare would not.
  return QString::fromUtf8(a.data(), int(a.size()))
             .compare(QString::fromUtf8(b.data(), int(b.size())), Qt::CaseInsensitive) == 0;
}

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool StartProcess(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return false;
  const std::string file = ResolveProgram(program);
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  // argv[0] is the name as given, not the resolved path.
  strings.push_back(program);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv = ArgvOf(strings);

  int pipeFds[2];
  // Both ends are close-on-exec, so a successful exec closes the write end in the program and the
  // parent's read sees end of file.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;

  // Double fork: the program is adopted by init, so nobody has to reap it.
  pid_t mid = fork();
  if (mid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  // The middle child starts a new session, forks the grandchild that execs, and exits. The
  // grandchild is then adopted by init.
  if (mid == 0) {
    close(pipeFds[0]);
    setsid();
    pid_t pid = fork();
    if (pid == 0) ExecChild(file.c_str(), argv.data(), pipeFds[1]);
    // A failed second fork is reported through the same pipe, so the parent reads bytes and
    // returns false.
    if (pid < 0) {
      int err = errno;
      ssize_t ignored = write(pipeFds[1], &err, sizeof err);
      (void)ignored;
    }
    // The middle child always exits 0; the parent learns the outcome from the pipe, not from this
    // status.
    _exit(0);
  }
  // The parent must close its own write end, or the read below would never see end of file.
  close(pipeFds[1]);
  int status = 0;
  // The middle child is reaped at once, retrying when interrupted, so it does not linger as a
  // zombie.
  while (waitpid(mid, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  do {
    // This blocks until every write end is closed (exec succeeded) or an errno arrives (start
    // failed).
    n = read(pipeFds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(pipeFds[0]);
  // Nothing read: the pipe closed on a successful exec.
  return n == 0;
}

int RunProcess(const std::string& program, const std::vector<std::string>& args, int timeoutMs) {
  const std::string file = ResolveProgram(program);
  // No '/' means the name was not found on PATH, so -1 is returned without forking.
  if (file.find('/') == std::string::npos) return -1;
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv = ArgvOf(strings);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) ExecChild(file.c_str(), argv.data(), pipeFds[1]);
  close(pipeFds[1]);
  int err = 0;
  ssize_t n;
  // The pipe is read before the wait, so n already tells whether the program started.
  do {
    n = read(pipeFds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(pipeFds[0]);
  int status = 0;
  // On timeout the child is killed and then reaped with a blocking wait.
  if (!WaitForChild(pid, timeoutMs, &status)) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  // A failed exec exits 127, but n != 0 turns it into -1; death by a signal also gives -1. A
  // program that itself exits 127 still returns 127.
  if (n != 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string FindProgram(const std::string& program) {
  const std::string file = ResolveProgram(program);
  // An empty result means PATH lookup failed. A name holding '/' is checked here to be an
  // executable regular file.
  if (file.find('/') == std::string::npos) return {};
  struct stat st {};
  return access(file.c_str(), X_OK) == 0 && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)
             ? file
             : std::string();
}

// Example: a "b c" "" gives "a", "b c" and "". A quote sets inArg, so "" yields an empty argument,
// and ab"c d" gives "abc d". No escape exists for a literal quote.
std::vector<std::string> SplitParameterText(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  bool inArg = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inArg) out.push_back(current);
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) out.push_back(current);
  return out;
}

int KillProcessesByName(const std::string& exeName) {
  // Only the base name counts: "/usr/bin/foo" matches any executable named foo.
  const std::string wanted = BaseName(exeName);
  if (wanted.empty()) return 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  const uid_t me = geteuid();
  const pid_t self = getpid();
  int count = 0;
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    // Entries of /proc that are not entirely digits, such as "self", are skipped.
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    struct stat st {};
    // Only processes whose /proc entry is owned by the effective user are considered.
    if (stat(dir.c_str(), &st) != 0 || st.st_uid != me) continue;
    char buf[4096];
    // Processes whose exe link cannot be read are skipped.
    ssize_t n = readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
    if (n <= 0) continue;
    std::string target(buf, size_t(n));
    // The kernel appends " (deleted)" to the link target when the executable has been removed or
    // replaced, so such processes still match.
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
      target.resize(target.size() - deleted.size());
    if (!SameNameNoCase(BaseName(target), wanted)) continue;
    // Only successful signals are counted; a process may have ended since it was found.
    if (kill(pid_t(pid), SIGTERM) == 0) ++count;
  }
  closedir(proc);
  return count;
}

}  // namespace platform
