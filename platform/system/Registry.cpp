/*
 * Implements TRegistry over a RegistryFile for one root. Impl keeps the open key as a list of path
 * parts; each read takes the whole tree from Load and looks the value up under that key. Writes go
 * through Change, which edits the tree inside RegistryFile::Update under the root's lock and
 * passes the key, the value name and ApplyDesktopEffects. Values are stored as raw bytes by type:
 * strings as UTF-16LE, DWORDs as four little-endian bytes. TRegistryBatch only raises and lowers
 * the thread's batch depth.
 */
#include "platform/system/Registry.h"

#include "platform/system/DesktopIntegration.h"
#include "platform/system/RegistryTree.h"

#include <QtDebug>

namespace platform {

struct TRegistry::Impl {
  explicit Impl(RegRoot root) : file(root) {}
  RegistryFile file;
  QStringList current;  // the open key; empty: the root

  // key relative to the open key, or to the root when it starts with '\'.
  QStringList Resolve(const QString& key) const {
    // With open key "A", "Software\\X" resolves to A, Software, X, while "\\Software" resolves to
    // Software. Empty parts from doubled separators are dropped.
    QStringList path = key.startsWith(QLatin1Char('\\')) ? QStringList() : current;
    path += SplitKeyPath(key);
    return path;
  }
  const RegValue* Find(const QString& name) {
    // Returns null when the open key no longer exists in the loaded tree.
    const RegKey* k = file.Load().Find(current);
    return k ? k->Value(name) : nullptr;
  }
  // Changes the open key's values under the lock, then brings the desktop in step (also
  // when nothing changed, so lost desktop files come back). The desktop files are written
  // under the same lock, so concurrent writers leave them matching the last registry.
  // create: make the key if missing.
  bool Change(const QString& name, bool create, const std::function<bool(RegKey&)>& change) {
    bool changed = false;
    const RegChange what{current, name};
    file.Update(
        [&](RegKey& tree) {
          // With create false a missing key gives null, so change does not run and the result is
          // false.
          RegKey* k = create ? tree.Make(current, nullptr) : const_cast<RegKey*>(tree.Find(current));
          // The result decides whether Update stores the tree.
          changed = k && change(*k);
          return changed;
        },
        &what, &ApplyDesktopEffects);
    return changed;
  }
  void Write(const QString& name, RegType type, const QByteArray& raw) {
    Change(name, true, [&](RegKey& k) {
      RegValue* v = k.Value(name);
      // The same type and bytes return false, so the file is not rewritten.
      if (v && v->type == type && v->raw == raw) return false;
      if (!v) {
        // New names are appended, so values keep their insertion order. A name that matches
        // without case keeps its stored spelling.
        k.values.push_back(RegValue{name, type, raw});
      } else {
        v->type = type;
        v->raw = raw;
      }
      return true;
    });
  }
};

TRegistry::TRegistry(RegRoot root) : d_(new Impl(root)) {}
TRegistry::~TRegistry() { delete d_; }

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  const QStringList path = d_->Resolve(key);
  // Opening an existing key needs no lock and no write.
  if (d_->file.Load().Find(path)) {
    d_->current = path;
    return true;
  }
  if (!canCreate) return false;
  // No RegChange is passed, so creating a key triggers no desktop effects. The tree is stored only
  // when some part of the path was new.
  d_->file.Update([&](RegKey& tree) {
    bool created = false;
    tree.Make(path, &created);
    return created;
  });
  d_->current = path;
  return true;
}

// Returns to the root; later relative names resolve from there.
void TRegistry::CloseKey() { d_->current.clear(); }

bool TRegistry::KeyExists(const QString& key) {
  // Resolved like OpenKey, but the open key is left unchanged.
  return d_->file.Load().Find(d_->Resolve(key)) != nullptr;
}

bool TRegistry::ValueExists(const QString& name) const { return d_->Find(name) != nullptr; }

RegType TRegistry::GetDataType(const QString& name) const {
  const RegValue* v = d_->Find(name);
  return v ? v->type : RegType::None;
}

QByteArray TRegistry::ReadRaw(const QString& name) const {
  const RegValue* v = d_->Find(name);
  return v ? v->raw : QByteArray();
}

QString TRegistry::ReadString(const QString& name) const {
  const RegValue* v = d_->Find(name);
  // A missing value gives an empty string, whereas ReadInteger throws.
  if (!v) return {};
  if (v->type != RegType::String && v->type != RegType::ExpandString)
    throw ERegistryException("invalid data type for '" + name.toStdString() + "'");
  // RawToText stops at the first NUL.
  return RawToText(v->raw);
}

uint32_t TRegistry::ReadInteger(const QString& name) const {
  const RegValue* v = d_->Find(name);
  // A missing value also throws here, as does a DWord that is not exactly 4 bytes.
  if (!v || v->type != RegType::DWord || v->raw.size() != 4)
    throw ERegistryException("invalid data type for '" + name.toStdString() + "'");
  uint32_t n = 0;
  // Little-endian: bytes 78 56 34 12 give 0x12345678.
  for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t(v->raw[i])) << (8 * i);
  return n;
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const {
  const RegValue* v = d_->Find(name);
  if (!v) return {};
  if (v->type != RegType::Binary)
    throw ERegistryException("invalid data type for '" + name.toStdString() + "'");
  return v->raw;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
  d_->Write(name, RegType::String, TextToRaw(value));
}

void TRegistry::WriteExpandString(const QString& name, const QString& value) {
  d_->Write(name, RegType::ExpandString, TextToRaw(value));
}

void TRegistry::WriteInteger(const QString& name, uint32_t value) {
  QByteArray raw;
  // 0x12345678 is stored as bytes 78 56 34 12.
  for (int i = 0; i < 4; ++i) raw.append(char((value >> (8 * i)) & 0xFF));
  d_->Write(name, RegType::DWord, raw);
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value) {
  d_->Write(name, RegType::Binary, value);
}

bool TRegistry::DeleteValue(const QString& name) {
  return d_->Change(name, false, [&](RegKey& k) {
    for (auto it = k.values.begin(); it != k.values.end(); ++it) {
      // The first name that matches without case is removed.
      if (SameName(it->name, name)) {
        k.values.erase(it);
        return true;
      }
    }
    return false;
  });
}

// Only the depth rises here; the lock and the file read wait for the batch's first use in
// OpenBatch.
TRegistryBatch::TRegistryBatch(RegRoot root) : root_(root) { RegistryFile::BeginBatch(root); }

TRegistryBatch::~TRegistryBatch() {
  try {
    // Only the outermost batch stores. Errors are logged here because the destructor cannot throw.
    RegistryFile::EndBatch(root_);
  } catch (const std::exception& e) {
    qWarning("registry: %s", e.what());
  }
}

}  // namespace platform
