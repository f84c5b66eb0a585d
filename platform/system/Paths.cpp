/*
 * Works out the desktop's standard per-user folders from XDG variables, falling back to folders
 * under HOME, and creates the private ones. XdgDir takes an absolute variable value, or else HOME
 * plus a suffix, and trims trailing slashes. UserTempDir and RuntimeDir pass that result through
 * PrivateDir, which creates the folder and then checks it with lstat. Small stat-based helpers
 * report whether a path is a file or a folder.
 */
#include "platform/system/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace platform {
namespace {

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Relative values are invalid by the XDG rules and ignored: they would name
// folders under whatever the current directory happens to be.
std::string AbsoluteEnv(const char* name) {
  std::string v = Env(name);
  return !v.empty() && v[0] == '/' ? v : std::string();
}

// Example: XDG_DATA_HOME unset and HOME "/home/u" give "/home/u/.local/share"; XDG_DATA_HOME
// "/data///" trims to "/data". The size check keeps "/" from becoming empty.
std::string XdgDir(const char* var, const char* homeSuffix) {
  std::string dir = AbsoluteEnv(var);
  if (dir.empty()) {
    std::string home = AbsoluteEnv("HOME");
    if (home.empty()) return {};
    dir = home + homeSuffix;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Makes dir (and parents), then insists it is a real folder of ours with mode 0700.
std::string PrivateDir(const std::string& dir) {
  if (dir.empty()) throw std::runtime_error("no home folder for a private folder");
  if (!ForceDirectories(dir)) throw std::runtime_error("cannot create " + dir);
  struct stat st {};
  // lstat rather than stat, so a symbolic link at dir fails the folder test instead of being
  // followed.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw std::runtime_error(dir + " is not a folder");
  if (st.st_uid != geteuid()) throw std::runtime_error(dir + " is not owned by this user");
  // chmod runs only when group or other bits are set, and the owner bits are left as they are.
  if ((st.st_mode & 0077) != 0 && chmod(dir.c_str(), 0700) != 0)
    throw std::runtime_error("cannot make " + dir + " private");
  // The trailing '/' lets callers append a file name directly.
  return dir + "/";
}

}  // namespace

std::string AppDataDir() { return XdgDir("XDG_DATA_HOME", "/.local/share"); }
std::string ConfigDir() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }

std::string ProgramDir() {
  char buf[4096];
  // readlink writes no terminator, so the string is built from exactly n bytes. On failure the
  // current directory "./" is returned.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, size_t(n));
  // Keeps everything up to and including the last '/': "/opt/app/bin/run" gives "/opt/app/bin/".
  return path.substr(0, path.rfind('/') + 1);
}

std::string UserTempDir() {
  std::string cache = XdgDir("XDG_CACHE_HOME", "/.cache");
  if (cache.empty()) throw std::runtime_error("no cache folder");
  // The parents may be shared-looking; only the last folder must be private.
  return PrivateDir(cache + "/Zolta/tmp");
}

// A set XDG_RUNTIME_DIR still goes through PrivateDir, so a folder owned by another user throws,
// and group or other bits are removed.
std::string RuntimeDir() {
  std::string dir = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (!dir.empty()) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return PrivateDir(dir);
  }
  std::string cache = XdgDir("XDG_CACHE_HOME", "/.cache");
  if (cache.empty()) throw std::runtime_error("no runtime folder");
  return PrivateDir(cache + "/Zolta/run");
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  if (DirectoryExists(dir)) return true;
  std::string::size_type pos = 0;
  // Each '/' after the first character ends a prefix to create in turn: "/a/b/c" makes "/a" and
  // "/a/b", and the final mkdir makes "/a/b/c". EEXIST is tolerated because the folder may appear
  // after the check.
  while ((pos = dir.find('/', pos + 1)) != std::string::npos) {
    std::string part = dir.substr(0, pos);
    if (!part.empty() && !DirectoryExists(part) && mkdir(part.c_str(), 0755) != 0 &&
        errno != EEXIST)
      return false;
  }
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  // Checked again because EEXIST is also returned when a file, not a folder, has that name.
  return DirectoryExists(dir);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a file counts as a file.
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace platform
