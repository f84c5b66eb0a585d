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

// What one write changed: the key's path from the root and the value's name.
struct RegChange {
  QStringList key;
  QString value;
};
// The desktop's side of changes, called under the root's lock with the tree before and
// after them.
using RegEffects = void (*)(RegRoot root, const std::vector<RegChange>& changes,
                            const RegKey& before, const RegKey& after);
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

  // The current tree (cached while the file is unchanged; in a batch, the batch's tree).
  // A missing file is an empty registry; one that cannot be read or parsed throws
  // ERegistryException.
  const RegKey& Load();
  // Runs change on the freshest tree under the file's lock; when it returns true the tree
  // is written (temporary file, fsync, rename). Then, still under the lock, effects (when
  // given) sees what and the trees before and after, so what it derives from the tree
  // follows the writes of all processes in their order. In a batch of this thread the
  // change is made on the batch's tree, and writing and effects wait for its end.
  void Update(const std::function<bool(RegKey& tree)>& change, const RegChange* what = nullptr,
              RegEffects effects = nullptr);

  // Batches of the calling thread; they nest. EndBatch stores what the batch changed and
  // runs the effects once; it throws ERegistryException when the file cannot be written.
  static void BeginBatch(RegRoot root);
  static void EndBatch(RegRoot root);

 private:
  struct Batch;
  static Batch& BatchOf(RegRoot root);
  // The batch of this thread on this root, its lock taken and its tree loaded; null when
  // the thread has no batch open.
  Batch* OpenBatch();
  std::string Dir() const;
  std::string LockPath() const;
  void Store(const RegKey& tree);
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
