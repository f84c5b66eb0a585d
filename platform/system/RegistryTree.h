// The registry's data: a tree of keys with typed values, and its file (JSON, one per root)
// with locked, atomic updates. Used by TRegistry and the desktop effects; nothing else.
#pragma once
#include "platform/system/Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct RegValue {
  QString name;  // empty: the key's default value
  RegType type = RegType::None;
  QByteArray raw;
};

struct RegKey {
  QString name;
  std::vector<RegValue> values;
  std::vector<RegKey> keys;

  // Children and values are found without case.
  const RegKey* Child(const QString& name) const;
  RegKey* Child(const QString& name);
  const RegKey* Find(const QStringList& path) const;
  // Finds or makes path; *created tells whether anything was added.
  RegKey* Make(const QStringList& path, bool* created);
  const RegValue* Value(const QString& name) const;
  RegValue* Value(const QString& name);
  // Text of a String or ExpandString value up to its first NUL; empty otherwise.
  QString Text(const QString& name) const;
};

bool SameName(const QString& a, const QString& b);
QString RawToText(const QByteArray& raw);   // UTF-16LE, cut at the first NUL
QByteArray TextToRaw(const QString& text);  // UTF-16LE without a terminator
// "A\\B\\C" into its parts; empty parts (doubled or outer '\') are dropped.
QStringList SplitKeyPath(const QString& path);

// One root's file, $XDG_CONFIG_HOME/Zolta/registry/<root name>.json.
class RegistryFile {
 public:
  explicit RegistryFile(RegRoot root);
  RegRoot Root() const { return root_; }
  std::string Path() const;

  // The current tree (cached while the file is unchanged). A missing file is an empty
  // registry; one that cannot be read or parsed throws ERegistryException.
  const RegKey& Load();
  // Runs change on the freshest tree under the file's lock; when it returns true the tree
  // is written (temporary file, fsync, rename). before receives the tree as it was. Then,
  // still under the lock, settled sees the tree as it now stands, so what it derives from
  // the tree follows the writes of all processes in their order.
  void Update(const std::function<bool(RegKey& tree)>& change, RegKey* before = nullptr,
              const std::function<void(const RegKey& tree)>& settled = {});

 private:
  std::string Dir() const;
  RegKey ReadFile(const std::string& path, bool* exists);
  RegRoot root_;
  RegKey cache_;
  bool cached_ = false;
  struct FileStamp {
    unsigned long long dev = 0, ino = 0, size = 0, mtimeNs = 0;
    bool operator==(const FileStamp& o) const {
      return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
    }
  } stamp_;
};

}  // namespace platform
