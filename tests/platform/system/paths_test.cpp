/*
 * Tests the folder helpers in Paths against a private HOME that ScratchHome makes for each test,
 * with all four XDG variables unset. AppDataDir follows an absolute XDG_DATA_HOME, then HOME, and
 * is empty without either. UserTempDir and RuntimeDir fall back under HOME's .cache/Zolta, are
 * kept at mode 0700 and end in '/'. RuntimeDir throws on a symbolic link, and ForceDirectories
 * creates missing parents but fails beneath a plain file.
 */
#include "platform/system/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform;

namespace {

// Points HOME and the XDG variables at a fresh folder for one test.
class ScratchHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zolta-paths-XXXXXX";
    // mkdtemp replaces the XXXXXX in tmpl with a unique suffix and creates the folder, so root_ is
    // fresh for every test.
    root_ = mkdtemp(tmpl);
    setenv("HOME", root_.c_str(), 1);
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
      unsetenv(v);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string root_;
};

mode_t ModeOf(const std::string& p) {
  struct stat st {};
  // lstat reads a link itself rather than its target, so a link is never mistaken for the folder
  // it points to.
  lstat(p.c_str(), &st);
  return st.st_mode & 0777;
}

}  // namespace

TEST_F(ScratchHome, AppDataFollowsXdgThenHome) {
  EXPECT_EQ(AppDataDir(), root_ + "/.local/share");
  setenv("XDG_DATA_HOME", (root_ + "/data/").c_str(), 1);
  // The trailing slash of the variable's value is dropped from the result.
  EXPECT_EQ(AppDataDir(), root_ + "/data");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(AppDataDir(), "");
}

TEST_F(ScratchHome, RelativeXdgValuesAreIgnored) {
  setenv("XDG_DATA_HOME", "data", 1);
  setenv("XDG_CACHE_HOME", "./cache", 1);
  setenv("XDG_RUNTIME_DIR", "run", 1);
  EXPECT_EQ(AppDataDir(), root_ + "/.local/share");
  EXPECT_EQ(UserTempDir(), root_ + "/.cache/Zolta/tmp/");
  EXPECT_EQ(RuntimeDir(), root_ + "/.cache/Zolta/run/");
  setenv("HOME", "home", 1);
  EXPECT_EQ(AppDataDir(), "");
  // With a relative HOME no private folder can be placed, so UserTempDir throws while AppDataDir
  // just returns empty.
  EXPECT_THROW(UserTempDir(), std::runtime_error);
}

TEST_F(ScratchHome, ProgramDirIsFolderOfThisExecutable) {
  std::string dir = ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  EXPECT_EQ(std::string(buf, size_t(n)).rfind(dir, 0), 0u);
}

TEST_F(ScratchHome, TempDirIsPrivateAndEndsInSlash) {
  std::string dir = UserTempDir();
  EXPECT_EQ(dir, root_ + "/.cache/Zolta/tmp/");
  // The trailing slash is cut off so the folder's own mode is read.
  EXPECT_EQ(ModeOf(dir.substr(0, dir.size() - 1)), 0700u);
  chmod(dir.c_str(), 0777);  // loosened by someone: made private again
  UserTempDir();
  EXPECT_EQ(ModeOf(dir.substr(0, dir.size() - 1)), 0700u);
}

TEST_F(ScratchHome, RuntimeDirRefusesALink) {
  std::string target = root_ + "/elsewhere";
  ForceDirectories(target);
  std::string link = root_ + "/rt";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
  EXPECT_THROW(RuntimeDir(), std::runtime_error);
  setenv("XDG_RUNTIME_DIR", target.c_str(), 1);
  EXPECT_EQ(RuntimeDir(), target + "/");
  EXPECT_EQ(ModeOf(target), 0700u);
}

TEST_F(ScratchHome, ForceDirectoriesMakesParentsAndFailsUnderAFile) {
  EXPECT_TRUE(ForceDirectories(root_ + "/a/b/c"));
  EXPECT_TRUE(DirectoryExists(root_ + "/a/b/c"));
  std::system(("touch '" + root_ + "/file'").c_str());
  EXPECT_FALSE(ForceDirectories(root_ + "/file/sub"));
}
