/*
 * Helpers shared by the system tests. PumpUntil polls a condition while running Qt's event loop on
 * the calling thread. RunCapture runs a program in a child process and collects its standard
 * output within a time bound, polling through WaitFor from scratch_home.h. HaveProgram asks the
 * shell whether a command can be found.
 */
#include "scratch_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

// Each round gives Qt up to 10 ms of event processing and then sleeps 1 ms, so queued calls and
// timers run while the condition is checked. It returns false once ms has passed with the
// condition still false.
bool PumpUntil(const std::function<bool()>& cond, int ms) {
  QDeadlineTimer deadline(ms);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string RunCapture(const std::vector<std::string>& argv, int* exitCode, int ms) {
  int out[2];
  *exitCode = -1;
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // Only standard output is captured; the child's standard error still goes to the test's own.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execvp searches PATH, and exit code 127 marks a program that could not be started, as shells
    // use it.
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  // Non-blocking reads let each poll drain what is there without waiting, so a quiet child does
  // not hold up the waitpid check.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string text;
  int status = 0;
  bool done = WaitFor([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    return waitpid(pid, &status, WNOHANG) == pid;
  }, ms);
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(out[0]);
  if (!done) {
    // A child still running at the deadline is killed and reaped. *exitCode then stays -1 and the
    // partial output is returned.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return text;
  }
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

bool HaveProgram(const std::string& name) {
  int code = -1;
  // The name is passed as $0 of the script rather than pasted into it, so it is never parsed as
  // shell syntax. command -v exits 0 only when the command is found.
  RunCapture({"sh", "-c", "command -v \"$0\" >/dev/null", name}, &code);
  return code == 0;
}
