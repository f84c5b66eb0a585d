/*
 * Builds a throw-away PKI by running the openssl command-line tool, and holds the small file
 * helpers the signing tests share. RunTool spawns a program with its stdout and stderr sent to
 * /dev/null and polls it until it exits or its deadline passes. Check turns any non-zero result
 * into an exception, so one failed openssl step aborts the TestPki constructor. Each root must be
 * made before the signers under it, because MakeSigner reads the root's key and certificate files
 * from disk.
 */
#include "TestPki.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// Passed to posix_spawnp so the tool inherits this process's environment, PATH included.
extern char** environ;

int RunTool(const std::vector<std::string>& argv, int timeoutMs) {
  std::vector<char*> args;
  // posix_spawnp wants mutable char pointers; the strings stay owned by argv for the whole call,
  // and the list ends with the null it requires.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the exit code reports the outcome; the tool's own output is discarded.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A program that cannot be spawned reports -1, the same as a timeout or a death by signal.
  if (rc != 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  // WNOHANG returns 0 while the child still runs, so the loop can check the deadline every 10 ms
  // instead of blocking.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The blocking waitpid after SIGKILL reaps the child so it does not stay a zombie.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte, NULs included; a file that cannot be opened yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // trunc drops any earlier content; the whole string is written, embedded NULs too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

namespace {

void Check(const std::vector<std::string>& argv) {
  // argv[1] is the openssl subcommand (req or x509), which names the step that failed.
  if (RunTool(argv) != 0) throw std::runtime_error("openssl failed: " + argv[1]);
}

// A self-signed CA with an unencrypted P-256 key, valid two days, marked CA:TRUE with keyCertSign
// so it may sign other certificates; it writes base.key and base.pem.
void MakeRoot(const std::string& base, const std::string& cn) {
  Check({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
         "-nodes", "-keyout", base + ".key", "-out", base + ".pem", "-days", "2", "-subj",
         "/CN=" + cn, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign"});
}

TestSigner MakeSigner(const std::string& base, const std::string& cn, const std::string& ca) {
  Check({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
         "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + cn});
  // The serial comes from the hash of base masked to 24 bits, so signers under one root usually
  // differ; the hash does not guarantee it.
  Check({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", ca + ".pem", "-CAkey",
         ca + ".key", "-set_serial", std::to_string(std::hash<std::string>()(base) & 0xffffff),
         "-out", base + ".pem", "-days", "2"});
  // The .csr is left beside the key and certificate.
  return {base + ".key", base + ".pem"};
}

}  // namespace

TestPki::TestPki(const std::string& dir) {
  MakeRoot(dir + "/root", "Zolta Test Root");
  MakeRoot(dir + "/strange-root", "Zolta Strange Root");
  rootPem = dir + "/root.pem";
  one = MakeSigner(dir + "/one", "Zolta Signer One", dir + "/root");
  two = MakeSigner(dir + "/two", "Zolta Signer Two", dir + "/root");
  // The stranger shares signer one's common name but chains to its own root, so tests can tell
  // certificates apart where names are equal.
  stranger = MakeSigner(dir + "/stranger", "Zolta Signer One", dir + "/strange-root");
}
