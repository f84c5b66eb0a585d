/*
 * Tests the process helpers. SplitParameterText breaks a command line on blanks and groups quoted
 * runs, expanding nothing. StartProcess launches a program detached in a session of its own and
 * passes its arguments unchanged; the probe reports two standard descriptors on /dev/null.
 * KillProcessesByName sends SIGTERM to processes whose executable name matches regardless of case,
 * even after the file was deleted, and returns their count. RunProcess waits for an exit code
 * within a time limit, and FindProgram resolves names on PATH. SpawnChild keeps children direct,
 * so EndingSignal can reap them and read how they ended.
 */
#include "platform/system/Process.h"

#include "platform/system/Paths.h"
#include "scratch_home.h"

#include <signal.h>
#include <sys/wait.h>

#include <vector>

using namespace platform;

namespace {

// Starts program as a direct child of the test, so the test can see how it ended.
pid_t SpawnChild(const std::string& program, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; 127 is the shell's usual code for a program that could not
    // run, and _exit skips the exit handlers copied from the test process.
    _exit(127);
  }
  return pid;
}

// Waits (bounded) for pid to end; the signal that ended it, 0 for a normal exit, -1 on time-out.
int EndingSignal(pid_t pid, int ms = 5000) {
  int status = 0;
  // WNOHANG keeps each poll from blocking, so WaitFor can give up after ms.
  if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms)) {
    // On time-out the child is killed and reaped, so no zombie or stray process is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool RunsExe(pid_t pid, const std::string& path) {
  char buf[4096];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buf, sizeof buf);
  // Only the prefix is compared, because the kernel appends " (deleted)" to this link once the
  // file is unlinked.
  return n > 0 && std::string(buf, size_t(n)).rfind(path, 0) == 0;
}

class ProcessTest : public ScratchHomeTest {
 protected:
  // A copy of the probe under a name of its own, so no other test's process matches.
  std::string CopyProbe(const std::string& name) {
    std::string path = root_ + "/" + name;
    std::system(("cp '" ZOLTA_CHILD_PROBE "' '" + path + "'").c_str());
    return path;
  }
};

}  // namespace

TEST(SplitParameterText, BlanksSeparateAndQuotesGroup) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  \"/home/me/My Music/Update\"  -x ", {"/home/me/My Music/Update", "-x"}},
      {"\"\" b", {"", "b"}},
      {"pre\"fix and\"post x", {"prefix andpost", "x"}},
      {"\"unclosed tail", {"unclosed tail"}},
      {"$HOME %1 'single'", {"$HOME", "%1", "'single'"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParameterText(c.text), c.args) << c.text;
}

TEST_F(ProcessTest, StartsDetachedWithExactArguments) {
  const std::string out = root_ + "/report";
  const std::vector<std::string> args = {
      "report", out, "with blank", "\"quoted\"", "$HOME", "%1", "", "中文 名字", "a;b|c&d"};
  ASSERT_TRUE(StartProcess(ZOLTA_CHILD_PROBE, args));
  ASSERT_TRUE(WaitFor([&] { return access(out.c_str(), F_OK) == 0; }));
  std::vector<std::string> fields = SplitNul(ReadWholeFile(out));
  // The probe writes its session id, two descriptor targets, then every argument after "report"
  // and the output path, so 9 arguments give 3 + 7 = 10 fields.
  ASSERT_EQ(fields.size(), 3 + args.size() - 2);
  EXPECT_NE(std::stol(fields[0]), long(getsid(0))) << "runs in a session of its own";
  EXPECT_EQ(fields[1], "/dev/null");
  EXPECT_EQ(fields[2], "/dev/null");
  EXPECT_EQ(std::vector<std::string>(fields.begin() + 3, fields.end()),
            std::vector<std::string>(args.begin() + 2, args.end()));
}

TEST_F(ProcessTest, ReportsAProgramThatCannotStart) {
  EXPECT_FALSE(StartProcess(root_ + "/missing", {}));
  const std::string notExecutable = root_ + "/plain.txt";
  WriteWholeFile(notExecutable, "#!/bin/sh\n");
  EXPECT_FALSE(StartProcess(notExecutable, {}));
  EXPECT_FALSE(StartProcess("", {}));
  EXPECT_TRUE(StartProcess("true", {})) << "a bare name is looked up on PATH";
}

TEST_F(ProcessTest, KillsEveryProcessWithTheNameWithoutCase) {
  // Longer than the 15 characters the kernel keeps of a process name.
  const std::string name = "ZoltaProbeWithALongName" + std::to_string(getpid());
  const std::string exe = CopyProbe(name);
  const std::string other = CopyProbe(name + "x");
  pid_t a = SpawnChild(exe, {"sleep", "30"});
  pid_t b = SpawnChild(exe, {"sleep", "30"});
  pid_t c = SpawnChild(other, {"sleep", "30"});
  // Each child must have exec'd its copy first, because until then /proc shows the test binary.
  ASSERT_TRUE(WaitFor([&] { return RunsExe(a, exe) && RunsExe(b, exe) && RunsExe(c, other); }));

  std::string upper = name;
  for (auto& ch : upper) ch = char(toupper(ch));
  // The whole name is upper-cased, so a match proves case is ignored; c differs by its extra x and
  // is not counted.
  EXPECT_EQ(KillProcessesByName(upper), 2);
  EXPECT_EQ(EndingSignal(a), SIGTERM);
  EXPECT_EQ(EndingSignal(b), SIGTERM);
  EXPECT_EQ(EndingSignal(c, 200), -1) << "a longer name is another program";
}

TEST_F(ProcessTest, KillsAProcessWhoseFileWasDeleted) {
  const std::string name = "zolta-replaced-" + std::to_string(getpid());
  const std::string exe = CopyProbe(name);
  pid_t a = SpawnChild(exe, {"sleep", "30"});
  ASSERT_TRUE(WaitFor([&] { return RunsExe(a, exe); }));
  ASSERT_EQ(unlink(exe.c_str()), 0);  // as an update replaces the file under a running program
  EXPECT_EQ(KillProcessesByName(name), 1);
  EXPECT_EQ(EndingSignal(a), SIGTERM);
  // EndingSignal has reaped the child, so nothing with the name is left to kill.
  EXPECT_EQ(KillProcessesByName(name), 0);
}

TEST_F(ProcessTest, RunProcessWaitsForTheExitCodeWithinItsTime) {
  EXPECT_EQ(RunProcess("sh", {"-c", "exit 3"}, 5000), 3);
  EXPECT_EQ(RunProcess(ZOLTA_CHILD_PROBE, {"report", root_ + "/r", "x"}, 5000), 0);
  EXPECT_TRUE(FileExists(root_ + "/r")) << "finished before RunProcess returned";
  auto start = std::chrono::steady_clock::now();
  // A 30 s sleep under a 200 ms limit gives -1, and the elapsed check shows the call did not wait
  // the sleep out.
  EXPECT_EQ(RunProcess(ZOLTA_CHILD_PROBE, {"sleep", "30"}, 200), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(RunProcess(root_ + "/missing", {}, 1000), -1);
  // A missing path and an unknown name both give -1, the same value as a time-out.
  EXPECT_EQ(RunProcess("no-such-program-zolta", {}, 1000), -1);
}

TEST_F(ProcessTest, FindProgramLooksOnPath) {
  EXPECT_EQ(FindProgram("sh").empty(), false);
  EXPECT_EQ(FindProgram("sh")[0], '/');
  EXPECT_EQ(FindProgram("no-such-program-zolta"), "");
  EXPECT_EQ(FindProgram(ZOLTA_CHILD_PROBE), ZOLTA_CHILD_PROBE);
  EXPECT_EQ(FindProgram(root_), "") << "a folder is no program";
}
