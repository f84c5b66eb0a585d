/*
 * Keeps each registry root as one JSON document under the configuration folder and provides the
 * in-memory key tree. RegKey lookups walk child lists, comparing names without case. RegistryFile
 * reads the document into that tree, with Load caching it by file identity, size and time, and
 * writes it back atomically; an flock on a per-root lock file keeps writers in separate processes
 * apart. Update loads, edits, stores, then runs the effects callback, restoring the old tree when
 * that callback throws a registry error. In a batch the lock is taken once per thread and root,
 * edits go to a thread-local tree, and EndBatch stores it and runs the effects once.
 */
#include "platform/system/RegistryTree.h"

#include "platform/system/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {
namespace {

using json = nlohmann::ordered_json;  // keeps "name" first, for people reading the file
// ReadFile reports any other version as damaged.
constexpr int kFormatVersion = 1;

const char* RootName(RegRoot root) {
  return root == RegRoot::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

const char* TypeName(RegType t) {
  switch (t) {
    case RegType::String: return "String";
    case RegType::ExpandString: return "ExpandString";
    case RegType::DWord: return "DWord";
    case RegType::Binary: return "Binary";
    case RegType::None: break;
  }
  return "None";
}

std::string ToStd(const QString& s) { return s.toUtf8().toStdString(); }
QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

// Every fault in a stored document ends here, so callers see one exception type naming the path.
[[noreturn]] void Damaged(const std::string& path, const std::string& why) {
  throw ERegistryException("registry file " + path + " is damaged: " + why);
}

json ValueToJson(const RegValue& v) {
  json j = {{"name", ToStd(v.name)}, {"type", TypeName(v.type)}};
  if (v.type == RegType::String || v.type == RegType::ExpandString) {
    // Text where UTF-8 holds it exactly, else the raw bytes.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(v.raw.constData()),
                                      v.raw.size() / 2);
    // Round trip check: an odd byte count, or UTF-16 that does not survive conversion to UTF-8, is
    // written as hex instead. "abc", stored as 61 00 62 00 63 00, becomes text "abc".
    if (v.raw.size() % 2 == 0 && TextToRaw(FromStd(ToStd(text))) == v.raw) {
      j["text"] = ToStd(text);
      return j;
    }
  }
  // A DWord of any other length falls through to hex.
  if (v.type == RegType::DWord && v.raw.size() == 4) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t(v.raw[i])) << (8 * i);
    j["dword"] = n;
    return j;
  }
  // Every remaining case is stored as lowercase hex of the raw bytes.
  j["hex"] = v.raw.toHex().toStdString();
  return j;
}

json KeyToJson(const RegKey& k) {
  json values = json::array(), keys = json::array();
  for (const auto& v : k.values) values.push_back(ValueToJson(v));
  for (const auto& c : k.keys) keys.push_back(KeyToJson(c));
  // Values and subkeys are written in vector order, and subkeys are nested recursively.
  return {{"name", ToStd(k.name)}, {"values", values}, {"keys", keys}};
}

// A missing field or one of the wrong JSON kind is reported as damage; for example, "values" given
// as an object fails.
const json& Field(const json& j, const char* name, json::value_t type, const std::string& path) {
  auto it = j.find(name);
  if (it == j.end() || it->type() != type)
    Damaged(path, std::string("field \"") + name + "\" missing or of the wrong kind");
  return *it;
}

RegValue ValueFromJson(const json& j, const std::string& path) {
  if (!j.is_object()) Damaged(path, "value is not an object");
  RegValue v;
  v.name = FromStd(Field(j, "name", json::value_t::string, path).get<std::string>());
  const std::string type = Field(j, "type", json::value_t::string, path).get<std::string>();
  // Type names must match exactly: "string" is unknown.
  for (RegType t : {RegType::String, RegType::ExpandString, RegType::DWord, RegType::Binary})
    if (type == TypeName(t)) v.type = t;
  if (v.type == RegType::None) Damaged(path, "unknown value type " + type);
  // The payload is the first field present among text, dword and hex; ValueToJson writes exactly
  // one of them.
  if (j.contains("text")) {
    v.raw = TextToRaw(FromStd(Field(j, "text", json::value_t::string, path).get<std::string>()));
  } else if (j.contains("dword")) {
    const json& n = j["dword"];
    // Negative numbers and numbers above 32 bits, such as 4294967296, are rejected.
    if (!n.is_number_unsigned() || n.get<uint64_t>() > 0xFFFFFFFFull)
      Damaged(path, "bad number");
    uint32_t x = n.get<uint32_t>();
    for (int i = 0; i < 4; ++i) v.raw.append(char((x >> (8 * i)) & 0xFF));
  } else {
    const std::string hex = Field(j, "hex", json::value_t::string, path).get<std::string>();
    // hex must be pairs of hex digits, so "abc" is rejected for its odd length.
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Damaged(path, "bad hex data");
    v.raw = QByteArray::fromHex(QByteArray::fromStdString(hex));
  }
  return v;
}

RegKey KeyFromJson(const json& j, const std::string& path, int depth) {
  // The depth cap of 512 limits recursion on a deeply nested document; deeper nesting is reported
  // as damage.
  if (!j.is_object() || depth > 512) Damaged(path, "key is not an object");
  RegKey k;
  k.name = FromStd(Field(j, "name", json::value_t::string, path).get<std::string>());
  for (const auto& v : Field(j, "values", json::value_t::array, path))
    k.values.push_back(ValueFromJson(v, path));
  for (const auto& c : Field(j, "keys", json::value_t::array, path))
    k.keys.push_back(KeyFromJson(c, path, depth + 1));
  return k;
}

// Holds the root's lock file while alive, so updates of several processes do not overlap.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the lock path is a symbolic link. The lock lasts as long
    // as fd_, which the destructor closes.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw ERegistryException("cannot open " + path + ": " + std::strerror(errno));
    // Blocks until other holders release the lock, retrying when interrupted.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() { close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

void WriteAtomically(const std::string& path, const std::string& text) {
  // The temporary file sits in the same folder, so rename replaces the file in one step and
  // readers see the whole old or the whole new text.
  std::string tmpl = path + ".tmp-XXXXXX";
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) throw ERegistryException("cannot write " + path + ": " + std::strerror(errno));
  const char* p = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) p += n, left -= std::size_t(n);
  }
  // fsync before rename, so the name never points at unwritten data after a crash.
  ok = ok && fsync(fd) == 0;
  // Saved before close, which may change errno.
  int err = errno;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmpl.c_str(), path.c_str()) != 0) {
    // When writing, fsync or close failed, err already holds that error; only a failed rename
    // takes errno here.
    if (ok) err = errno;
    unlink(tmpl.c_str());
    throw ERegistryException("cannot write " + path + ": " + std::strerror(err));
  }
  // Syncing the folder makes the rename itself durable.
  std::string dir = path.substr(0, path.rfind('/'));
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString RawToText(const QByteArray& raw) {
  QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()),
                                 raw.size() / 2);
  // Cut at the first NUL: "ab", NUL, "c" gives "ab".
  int nul = s.indexOf(QChar(0));
  return nul < 0 ? s : s.left(nul);
}

QByteArray TextToRaw(const QString& text) {
  QByteArray raw;
  // Each UTF-16 code unit is stored low byte first: 'A' (0x41) becomes 41 00.
  raw.reserve(text.size() * 2);
  for (QChar c : text) {
    raw.append(char(c.unicode() & 0xFF));
    raw.append(char(c.unicode() >> 8));
  }
  return raw;
}

QStringList SplitKeyPath(const QString& path) {
  // "A\\\\B\\" gives A and B.
  return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

const RegKey* RegKey::Child(const QString& n) const {
  for (const auto& k : keys)
    if (SameName(k.name, n)) return &k;
  return nullptr;
}

RegKey* RegKey::Child(const QString& n) {
  return const_cast<RegKey*>(static_cast<const RegKey*>(this)->Child(n));
}

const RegKey* RegKey::Find(const QStringList& path) const {
  const RegKey* k = this;
  for (const auto& part : path)
    if (!(k = k->Child(part))) return nullptr;
  return k;
}

// *created is only ever set to true, so callers initialise it. The returned pointer stays valid
// only until the tree's vectors next grow.
RegKey* RegKey::Make(const QStringList& path, bool* created) {
  RegKey* k = this;
  for (const auto& part : path) {
    RegKey* c = k->Child(part);
    if (!c) {
      k->keys.push_back(RegKey{part, {}, {}});
      c = &k->keys.back();
      if (created) *created = true;
    }
    k = c;
  }
  return k;
}

const RegValue* RegKey::Value(const QString& n) const {
  for (const auto& v : values)
    if (SameName(v.name, n)) return &v;
  return nullptr;
}

RegValue* RegKey::Value(const QString& n) {
  return const_cast<RegValue*>(static_cast<const RegKey*>(this)->Value(n));
}

QString RegKey::Text(const QString& n) const {
  const RegValue* v = Value(n);
  // Types that are not strings give an empty text, as a missing value does.
  if (!v || (v->type != RegType::String && v->type != RegType::ExpandString)) return {};
  return RawToText(v->raw);
}

RegistryFile::RegistryFile(RegRoot root) : root_(root) {}

std::string RegistryFile::Dir() const {
  const std::string config = ConfigDir();
  if (config.empty()) throw ERegistryException("no configuration folder for the registry");
  return config + "/Zolta/registry";
}

std::string RegistryFile::Path() const { return Dir() + "/" + RootName(root_) + ".json"; }

// The folder is created and set to 0700 here, so every operation that takes the lock prepares the
// folder first.
std::string RegistryFile::LockPath() const {
  const std::string dir = Dir();
  if (!ForceDirectories(dir)) throw ERegistryException("cannot create " + dir);
  chmod(dir.c_str(), 0700);
  // The leading '.' hides the lock file.
  return dir + "/." + RootName(root_) + ".lock";
}

RegKey RegistryFile::ReadFile(const std::string& path, bool* exists) {
  *exists = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is an empty tree with exists false; the first store creates it.
    if (errno == ENOENT) return RegKey{};
    throw ERegistryException("cannot read " + path + ": " + std::strerror(errno));
  }
  *exists = true;
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      throw ERegistryException("cannot read " + path + ": " + std::strerror(err));
    }
    if (n == 0) break;
    text.append(buf, std::size_t(n));
  }
  close(fd);
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) Damaged(path, "not a registry document");
  // version must be an unsigned integer, so 1.0 is rejected.
  const json& version = Field(j, "version", json::value_t::number_unsigned, path);
  if (version.get<int>() != kFormatVersion) Damaged(path, "unknown format version");
  RegKey tree = KeyFromJson(Field(j, "key", json::value_t::object, path), path, 0);
  // The stored root name is dropped, so the root of the tree always has an empty name.
  tree.name.clear();
  return tree;
}

struct RegistryFile::Batch {
  int depth = 0;
  std::unique_ptr<FileLock> lock;  // taken at the batch's first use
  RegKey before, tree;
  bool dirty = false;
  RegEffects effects = nullptr;
  std::vector<RegChange> changes;
};

RegistryFile::Batch& RegistryFile::BatchOf(RegRoot root) {
  // thread_local with one slot per root: index 0 for CurrentUser, 1 for ClassesRoot. Each thread
  // has its own batches.
  thread_local Batch batches[2];
  return batches[root == RegRoot::ClassesRoot ? 1 : 0];
}

RegistryFile::Batch* RegistryFile::OpenBatch() {
  Batch& b = BatchOf(root_);
  // Depth zero means no batch, and callers use the file directly.
  if (b.depth == 0) return nullptr;
  if (!b.lock) {
    // The lock is taken before the read, so the batch's tree cannot change underneath it. b.lock
    // is set only after a successful read, so a failed read releases the lock and the next call
    // tries again.
    auto lock = std::make_unique<FileLock>(LockPath());
    bool exists = false;
    b.tree = ReadFile(Path(), &exists);
    b.before = b.tree;
    b.lock = std::move(lock);
  }
  return &b;
}

void RegistryFile::BeginBatch(RegRoot root) { ++BatchOf(root).depth; }

void RegistryFile::EndBatch(RegRoot root) {
  Batch& b = BatchOf(root);
  // Only the outermost end of a batch that used the registry does anything; an extra EndBatch at
  // depth 0 is ignored.
  if (b.depth == 0 || --b.depth > 0 || !b.lock) return;
  // The batch is cleared before Store, so a throw leaves the thread without a batch. The lock in
  // done is released only after Store and the effects have run.
  Batch done = std::move(b);
  b = Batch{};
  RegistryFile file(root);
  if (done.dirty) file.Store(done.tree);
  if (done.effects && !done.changes.empty())
    done.effects(root, done.changes, done.before, done.tree);
}

const RegKey& RegistryFile::Load() {
  if (Batch* b = OpenBatch()) return b->tree;
  const std::string path = Path();
  struct stat st {};
  FileStamp now;
  // A missing file keeps the default stamp. A rename gives a new inode, so the cache is dropped
  // even when the size and time match.
  if (stat(path.c_str(), &st) == 0)
    now = {st.st_dev, st.st_ino, (unsigned long long)st.st_size,
           (unsigned long long)st.st_mtim.tv_sec * 1000000000ull + st.st_mtim.tv_nsec};
  // The reference stays valid until the next Load rereads the file.
  if (cached_ && now == stamp_) return cache_;
  bool exists = false;
  cache_ = ReadFile(path, &exists);
  stamp_ = now;
  cached_ = true;
  return cache_;
}

void RegistryFile::Store(const RegKey& tree) {
  std::string text;
  try {
    json doc = {{"registry", RootName(root_)}, {"version", kFormatVersion}, {"key", KeyToJson(tree)}};
    text = doc.dump(1) + "\n";
  } catch (const json::exception& e) {
    throw ERegistryException(std::string("cannot store the registry: ") + e.what());
  }
  WriteAtomically(Path(), text);
  // The cache is dropped so the next Load rereads even if the stamp matches.
  cached_ = false;
}

void RegistryFile::Update(const std::function<bool(RegKey&)>& change, const RegChange* what,
                          RegEffects effects) {
  if (Batch* b = OpenBatch()) {
    // change is evaluated first, so it always runs; once a change is made, dirty stays true.
    b->dirty = change(b->tree) || b->dirty;
    if (!what || !effects) return;
    b->effects = effects;
    // A change with the same key path and value name, compared without case, is kept only once:
    // two writes to one value give one RegChange.
    for (const RegChange& c : b->changes)
      if (c.key.size() == what->key.size() && SameName(c.value, what->value) &&
          std::equal(c.key.begin(), c.key.end(), what->key.begin(), SameName))
        return;
    b->changes.push_back(*what);
    return;
  }
  FileLock lock(LockPath());
  // The cache is dropped under the lock, so the edit starts from the file as it is now, not from a
  // copy read before another process wrote.
  cached_ = false;
  // A copy, since Load returns a reference to cache_ and Store invalidates it.
  RegKey tree = Load();
  const RegKey before = tree;
  const bool changed = change(tree);
  if (changed) Store(tree);
  if (!what || !effects) return;
  try {
    // Effects run even when nothing changed, with before equal to tree.
    effects(root_, {*what}, before, tree);
  } catch (const ERegistryException&) {
    // Only registry errors roll back; any other exception propagates with the new tree already
    // stored.
    if (changed) Store(before);  // the write failed as a whole: the value is as it was
    throw;
  }
}

}  // namespace platform
