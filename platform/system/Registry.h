// The registry: HKEY_CURRENT_USER and HKEY_CLASSES_ROOT as files under
// $XDG_CONFIG_HOME/Zolta/registry/, keys compared without case and kept with their case,
// typed values, the default value under the empty name. Each write is atomic.
// Writes to the Run key and to file-type associations also update the desktop's own
// files (autostart entries, desktop entries, MIME packages, mimeapps.list); a batch
// (TRegistryBatch) stores many writes at once and updates the desktop once.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace platform {

enum class RegRoot { CurrentUser, ClassesRoot };
enum class RegType { None, String, ExpandString, DWord, Binary };

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRegistry {
 public:
  explicit TRegistry(RegRoot root = RegRoot::CurrentUser);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Opens key (path with '\' separators); canCreate creates missing keys. False when the
  // key does not exist and may not be made. Throws ERegistryException when the registry
  // file is unreadable or torn.
  bool OpenKey(const QString& key, bool canCreate);
  bool OpenKeyReadOnly(const QString& key) { return OpenKey(key, false); }
  void CloseKey();
  bool KeyExists(const QString& key);

  bool ValueExists(const QString& name) const;
  RegType GetDataType(const QString& name) const;
  // Raw value bytes: strings as UTF-16LE without a terminator, DWORD as 4 little-endian bytes.
  QByteArray ReadRaw(const QString& name) const;
  QString ReadString(const QString& name) const;     // String or ExpandString
  uint32_t ReadInteger(const QString& name) const;   // DWord
  QByteArray ReadBinaryData(const QString& name) const;

  // Writes persist at once (temporary file, then rename). Throw ERegistryException on failure.
  void WriteString(const QString& name, const QString& value);
  void WriteExpandString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, uint32_t value);
  void WriteBinaryData(const QString& name, const QByteArray& value);
  bool DeleteValue(const QString& name);

 private:
  struct Impl;
  Impl* d_;
};

// While alive, this thread's changes to root are made on one tree held under the root's
// lock: the file is written once and the desktop brought in step once, when the outermost
// batch of the thread ends. Reads on the thread see the batch's changes. Other processes
// and threads wait for the lock meanwhile, so a batch is kept short. A failure to store
// is warned about (the destructor cannot throw).
class TRegistryBatch {
 public:
  explicit TRegistryBatch(RegRoot root);
  ~TRegistryBatch();
  TRegistryBatch(const TRegistryBatch&) = delete;
  TRegistryBatch& operator=(const TRegistryBatch&) = delete;

 private:
  RegRoot root_;
};

}  // namespace platform
