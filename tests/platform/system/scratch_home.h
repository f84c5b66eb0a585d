// Test helpers: a fresh HOME with its XDG folders for one test, and bounded waiting.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class ScratchHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zolta-system-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    std::string runtime = root_ + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string root_;
};

// Polls cond every 10 ms for at most ms milliseconds.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The file's inode and change time: another after any rewrite of it.
inline std::string FileStamp(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// Splits NUL-terminated fields, as a recording probe writes its arguments.
inline std::vector<std::string> SplitNul(const std::string& s) {
  std::vector<std::string> out;
  std::string::size_type start = 0, nul;
  while ((nul = s.find('\0', start)) != std::string::npos) {
    out.push_back(s.substr(start, nul - start));
    start = nul + 1;
  }
  return out;
}

// Runs the Qt event loop of this (main) thread until cond holds, for at most ms milliseconds.
bool PumpUntil(const std::function<bool()>& cond, int ms = 5000);

// Runs argv (looked up on PATH) with output captured; *exitCode is -1 when it did not finish
// within ms milliseconds (it is then killed).
std::string RunCapture(const std::vector<std::string>& argv, int* exitCode, int ms = 20000);
bool HaveProgram(const std::string& name);
