#include "store/UnitStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/system/Paths.h"
#include "store/UnitStore_private.h"

namespace {

const char kCreateConfig[] =
    "CREATE TABLE quavel_config(con_volv integer default 100,con_dls char default 0,"
    "con_ar char default 0,con_eq integer default 0,skin_name varchar(50) default 1,"
    "skin_path varchar(50),con_psi integer default 0,con_sort integer,con_circle type integer )";
const char kCreateSongs[] =
    "CREATE TABLE quavel_lst(s_id integer primary key,s_title varchar(500),"
    "s_path varchar(2000) default 0,s_artist varchar(500),s_singer varchar(500),"
    "s_url varchar(2000) default 0,s_ltime integer default 0,s_addtime integer,"
    "s_npt integer default 0)";
const char kDefaultConfig[] =
    "insert into quavel_config(con_volv,con_sort,con_circle) values(100,10,1003)";
// Serves the duplicate test of InsertSongs; changes no statement's result.
const char kCreateDupIndex[] =
    "CREATE INDEX IF NOT EXISTS quavel_lst_dup ON quavel_lst(s_title,s_artist,s_singer)";

int64_t ParseDecimal(const std::string& text, int64_t lo, int64_t hi) {
  const auto fail = [&]() -> int64_t {
    throw EConvertError("'" + text + "' is not a valid integer value");
  };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return fail();
  // Accumulate as a negative number so the lowest value of the width fits.
  int64_t value = 0;
  const int64_t min = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return fail();
    const int digit = c - '0';
    if (value < (min + digit) / 10) return fail();
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == min) return fail();
    value = -value;
  }
  if (value < lo || value > hi) return fail();
  return value;
}

}  // namespace

Q_LOGGING_CATEGORY(lcStore, "zolta.store", QtCriticalMsg)

namespace store_detail {

int32_t FieldIntOr0(const platform::TSQLiteTable& t, const char* name) {
  try {
    return FieldInt(t, name);
  } catch (const EConvertError&) {
    return 0;
  }
}

int64_t FieldInt64Or0(const platform::TSQLiteTable& t, const char* name) {
  try {
    return FieldInt64(t, name);
  } catch (const EConvertError&) {
    return 0;
  }
}

int32_t StrToInt(const std::string& text) {
  return int32_t(ParseDecimal(text, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()));
}

int64_t StrToInt64(const std::string& text) {
  return ParseDecimal(text, std::numeric_limits<int64_t>::min(),
                      std::numeric_limits<int64_t>::max());
}

}  // namespace store_detail

std::string StoreDir() { return platform::AppDataDir() + "/Zolta"; }
std::string DatabasePath() { return StoreDir() + "/Zoltav5.db3"; }

QString QuotedStr(const QString& text) {
  QString quoted = text;
  quoted.remove(QChar(0));
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {

// Where path leads through symbolic links: SQLite keeps the file, and its journal, there.
std::string LinkTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char to[4096];
    const ssize_t n = readlink(path.c_str(), to, sizeof to);
    if (n <= 0 || size_t(n) == sizeof to) break;  // no link (or a name too long)
    const std::string next(to, size_t(n));
    path = next[0] == '/' ? next : path.substr(0, path.rfind('/') + 1) + next;
  }
  return path;
}

[[noreturn]] void FailPlacing(const std::string& path, int err) {
  throw platform::ESQLiteException("Failed to open database \"" + path + "\" : " +
                                   std::strerror(err));
}

// A new empty file beside path, named after it; returns its name.
std::string CreateFileBeside(const std::string& path) {
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST || attempt == 99) FailPlacing(name, errno);
  }
}

// Deletes what builds killed half-way left beside path: the files CreateFileBeside names
// (and their journals) of processes that are gone.
void DeleteLeftoverBuilds(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = path.substr(0, slash), prefix = path.substr(slash + 1) + ".new-";
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> left;
  while (const dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name + prefix.size(), &end, 10);
    if (end == name + prefix.size() || *end != '-' || pid <= 0 || pid > INT32_MAX) continue;
    if (kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;  // its builder runs
    left.push_back(dir + "/" + name);
  }
  closedir(d);
  for (const std::string& f : left) unlink(f.c_str());
}

void DeleteWithJournal(const std::string& file) {
  unlink(file.c_str());
  unlink((file + "-journal").c_str());
}

// Renames unless to exists; false with errno set otherwise. File systems that cannot tell
// get a plain rename.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Makes the whole store under a name of its own beside path and renames it to path, so that
// path holds a whole store or what it held before. replace: path holds a file to be
// replaced; else a file that appears there meanwhile is kept and false returned.
bool BuildStore(const std::string& path, bool replace) {
  const std::string temp = CreateFileBeside(path);
  try {
    {
      platform::TSQLiteDatabase db(temp);
      db.ExecSQL(QString::fromLatin1(kCreateConfig));
      db.ExecSQL(QString::fromLatin1(kCreateSongs));
      db.ExecSQL(QString::fromLatin1(kDefaultConfig));
      db.ExecSQL(QString::fromLatin1(kCreateDupIndex));
    }
    // A journal or log left under the final name belongs to no file there any more; SQLite
    // would play it into the new store.
    unlink((path + "-journal").c_str());
    unlink((path + "-wal").c_str());
    if (replace ? std::rename(temp.c_str(), path.c_str()) != 0 : !RenameNoReplace(temp, path)) {
      const int err = errno;
      if (!replace && err == EEXIST && platform::FileExists(path)) {
        DeleteWithJournal(temp);
        return false;
      }
      FailPlacing(path, err);
    }
  } catch (...) {
    DeleteWithJournal(temp);
    throw;
  }
  SyncFolder(path.substr(0, path.rfind('/') + 1));
  return true;
}

// True for what a start killed while making the store leaves: a database with no table but
// ours and no row in those there (a whole store has its settings row). False for anything
// else, a file that is not a database or cannot be read among them.
bool LeftWithoutTables(const std::string& path) {
  try {
    platform::TSQLiteDatabase db(path);
    auto tables =
        db.GetTable(QStringLiteral("select name from sqlite_master where type = 'table'"));
    for (; !tables->Eof(); tables->Next()) {
      const std::string name = tables->FieldAsString(0);
      if (name != "quavel_config" && name != "quavel_lst") return false;
      const QString probe = QStringLiteral("select 1 from ") + QString::fromStdString(name) +
                            QStringLiteral(" limit 1");
      if (db.GetTable(probe)->Count() > 0) return false;
    }
    return true;
  } catch (const platform::ESQLiteException&) {
    return false;
  }
}

// Held while a start looks at the store and builds it, so that starts at the same moment
// (several files opened at once) do so one after the other: none builds anew a store that
// another has just made and begun to use. A start that cannot have it soon (a folder
// without locks, a holder that is stuck) goes on without it.
class StartLock {
 public:
  explicit StartLock(const std::string& dir)
      : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    for (int waitedMs = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waitedMs += 10) {
      if (errno != EWOULDBLOCK || waitedMs >= 5000) {
        close(fd_);
        fd_ = -1;
        return;
      }
      usleep(10000);
    }
  }
  ~StartLock() {
    if (fd_ >= 0) close(fd_);  // lets go of the lock
  }
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

 private:
  int fd_;
};

// The index only speeds up the duplicate test: a file it cannot be made on (not a database,
// no song table, locked) is accepted as before.
void AddDupIndex(const std::string& path) {
  try {
    platform::TSQLiteDatabase db(path);
    db.ExecSQL(QString::fromLatin1(kCreateDupIndex));
  } catch (const platform::ESQLiteException&) {
  }
}

}  // namespace

bool InitDatabase() {
  const std::string older = StoreDir() + "/quavel.db3";
  if (platform::FileExists(older)) platform::DeleteFile(older);  // a failed delete is ignored
  // A link stays: the store is built, or built anew, where it leads.
  const std::string path = LinkTarget(DatabasePath());
  if (!platform::FileExists(path) && !platform::ForceDirectories(StoreDir())) return false;
  bool built = false;
  {
    const StartLock lock(StoreDir());
    DeleteLeftoverBuilds(path);
    if (!platform::FileExists(path)) built = BuildStore(path, false);
    if (!built && LeftWithoutTables(path)) built = BuildStore(path, true);
  }
  if (!built) AddDupIndex(path);
  return true;
}
