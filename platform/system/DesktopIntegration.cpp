#include "platform/system/DesktopIntegration.h"

#include "platform/system/DesktopEntryText.h"
#include "platform/system/DesktopFiles.h"
#include "platform/system/MimeAppsList.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/RegistryTree.h"
#include "platform/system/TextUtil.h"

#include <QMimeDatabase>
#include <QtDebug>

#include <map>
#include <set>

namespace platform {
namespace {

// Our entries carry this key, so only files we wrote are ever removed.
constexpr char kMarkerRun[] = "X-Zolta-Registry=Run";
constexpr char kMarkerClasses[] = "X-Zolta-Registry=Classes";
constexpr char kOwnTypePrefix[] = "application/x-zolta-";
constexpr int kToolTimeoutMs = 20000;

bool IsRunKey(const QStringList& path) {
  static const QStringList run = {"Software", "Microsoft", "Windows", "CurrentVersion", "Run"};
  if (path.size() != run.size()) return false;
  for (int i = 0; i < run.size(); ++i)
    if (!SameName(path[i], run[i])) return false;
  return true;
}

// ---- autostart ----

void SyncAutostart(const RegKey& before, const RegKey& after, const QString& valueName) {
  const std::string config = ConfigDir();
  const QStringList runPath = SplitKeyPath("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  const RegKey* run = after.Find(runPath);
  const RegKey* old = before.Find(runPath);
  // The entry is named after the value as stored, whatever case the caller used.
  const RegValue* stored = run ? run->Value(valueName) : nullptr;
  if (!stored && old) stored = old->Value(valueName);
  const QString name = stored ? stored->name : valueName;
  if (config.empty() || name.isEmpty()) return;
  const std::string path = config + "/autostart/" + DesktopFileId(name) + ".desktop";
  const std::string command = run ? ToUtf8(Trim(run->Text(valueName))) : std::string();
  if (command.empty()) {
    RemoveOwnFile(path, kMarkerRun);
    return;
  }
  const std::string text = "[Desktop Entry]\nType=Application\nName=" +
                           EscapeDesktopValue(ToUtf8(name)) +
                           "\nExec=" + EscapeDesktopValue(ExecFromCommand(command, false)) +
                           "\nTerminal=false\n" + kMarkerRun + "\n";
  WriteFileIfChanged(path, QByteArray::fromStdString(text));
}

// ---- associations ----

struct Association {
  std::string id;  // desktop file id
  QString name, iconSource;
  std::string exec;
  std::set<std::string> exts;  // lower case, without the dot
  QString description;         // the program id's own default value
};

// Program id's default icon: a path, perhaps quoted, perhaps with ",index"; the first
// reading that names an existing file (paths may hold quotes and commas themselves).
QString IconPath(const QString& value) {
  const QString v = Trim(value);
  QStringList candidates{v};
  const int comma = v.lastIndexOf(',');
  bool number = false;
  if (comma > 0) v.mid(comma + 1).trimmed().toInt(&number);
  if (number) candidates << Trim(v.left(comma));
  for (int i = 0, n = int(candidates.size()); i < n; ++i) {
    const QString c = candidates[i];
    if (c.size() >= 2 && c.startsWith('"') && c.endsWith('"')) candidates << c.mid(1, c.size() - 2);
  }
  for (const QString& c : candidates)
    if (FileExists(ToUtf8(c))) return c;
  return {};
}

std::map<std::string, Association> Associations(const RegKey& classes) {
  std::map<std::string, Association> out;
  for (const RegKey& key : classes.keys) {
    if (key.name.size() < 2 || !key.name.startsWith('.')) continue;
    const QString progId = Trim(key.Text(""));
    const RegKey* prog = progId.isEmpty() ? nullptr : classes.Child(progId);
    const RegKey* command = prog ? prog->Find(SplitKeyPath("shell\\open\\command")) : nullptr;
    const std::string commandText = command ? ToUtf8(Trim(command->Text(""))) : std::string();
    if (commandText.empty()) continue;
    const std::string id = DesktopFileId(prog->name);
    Association& a = out[id];
    a.id = id;
    a.exts.insert(ToUtf8(key.name.mid(1).toLower()));
    if (!a.exec.empty()) continue;  // filled by an earlier extension
    a.exec = ExecFromCommand(commandText, true);
    const RegKey* open = prog->Find(SplitKeyPath("shell\\open"));
    a.description = Trim(prog->Text(""));
    a.name = open ? Trim(open->Text("")) : QString();
    if (a.name.isEmpty()) a.name = a.description;
    if (a.name.isEmpty()) a.name = prog->name;
    if (const RegKey* icon = prog->Child("DefaultIcon")) a.iconSource = IconPath(icon->Text(""));
  }
  return out;
}

// The standard MIME type of an extension, or one of our own when it has none.
std::string MimeTypeOf(const std::string& ext) {
  static QMimeDatabase db;
  const QMimeType t = db.mimeTypeForFile(QStringLiteral("x.") + FromUtf8(ext),
                                         QMimeDatabase::MatchExtension);
  if (t.isValid() && !t.isDefault()) return ToUtf8(t.name());
  std::string own = kOwnTypePrefix;
  for (char c : ext)
    own += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '.') ? c : '-';
  return own;
}

// Besides its standard type, the types the desktop gives files of an extension by their
// content: shared-mime-info's sub-types (GLib desktops) and those of file(1) (xdg-open's
// generic mode). Generic types (text/plain, application/octet-stream) are never taken.
std::set<std::string> ContentTypesOf(const std::string& ext) {
  static const std::map<std::string, std::set<std::string>> types = {
      {"aac", {"audio/aac", "audio/x-hx-aac-adts"}},
      {"ac3", {"audio/ac3", "audio/vnd.dolby.dd-raw"}},
      {"flac", {"audio/flac"}},
      {"m4a", {"audio/mp4", "audio/x-m4a"}},
      {"mp1", {"audio/mpeg"}},
      {"mp2", {"audio/mp2", "audio/mpeg"}},
      {"mp3", {"audio/mpeg"}},
      {"ogg", {"audio/ogg", "audio/x-vorbis+ogg"}},
      {"wav", {"audio/x-wav"}},
      {"wma", {"audio/x-ms-wma", "video/x-ms-asf"}},
  };
  const auto it = types.find(ext);
  return it == types.end() ? std::set<std::string>() : it->second;
}

struct Paths {
  std::string applications, icons, mime, config;
};

// Writes the desktop entry (and its icon) of a; true when the entry changed.
bool WriteEntry(const Paths& p, const Association& a, const std::set<std::string>& types) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" +
                     EscapeDesktopValue(ToUtf8(a.name)) + "\nExec=" + EscapeDesktopValue(a.exec) +
                     "\n";
  const std::string icon = InstallIcon(a.iconSource, p.icons + "/" + a.id + ".png");
  if (!icon.empty()) text += "Icon=" + EscapeDesktopValue(icon) + "\n";
  else RemoveFile(p.icons + "/" + a.id + ".png");
  text += "MimeType=";
  for (const auto& t : types) text += t + ";";
  text += "\nNoDisplay=true\nTerminal=false\n" + std::string(kMarkerClasses) + "\n";
  return WriteFileIfChanged(p.applications + "/" + a.id + ".desktop",
                            QByteArray::fromStdString(text));
}

std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// type -> (comment for our own types, extensions)
using TypeGlobs = std::map<std::string, std::pair<std::string, std::set<std::string>>>;

std::string MimePackage(const TypeGlobs& types) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const auto& [type, info] : types) {
    xml += "  <mime-type type=\"" + XmlEscape(type) + "\">\n";
    if (!info.first.empty()) xml += "    <comment>" + XmlEscape(info.first) + "</comment>\n";
    for (const auto& ext : info.second)
      xml += "    <glob pattern=\"*." + XmlEscape(ext) + "\" case-sensitive=\"false\"/>\n";
    xml += "  </mime-type>\n";
  }
  return xml + "</mime-info>\n";
}

void RunTool(const char* tool, const std::string& dir) {
  const std::string program = FindProgram(tool);
  if (program.empty()) return;
  if (RunProcess(program, {dir}, kToolTimeoutMs) != 0)
    qWarning("%s %s failed", tool, dir.c_str());
}

void SyncAssociations(const RegKey& before, const RegKey& after) {
  const std::string data = AppDataDir(), config = ConfigDir();
  if (data.empty() || config.empty()) return;
  const Paths p{data + "/applications", data + "/icons/Zolta", data + "/mime", config};
  const auto old = Associations(before), now = Associations(after);

  TypeGlobs globs;
  std::map<std::string, std::string> defaults;  // type -> entry of the first extension
  std::map<std::string, std::set<std::string>> typesOf;
  for (const auto& [id, a] : now) {
    for (const auto& ext : a.exts) {
      const std::string type = MimeTypeOf(ext);
      auto& g = globs[type];
      if (type.rfind(kOwnTypePrefix, 0) == 0 && g.first.empty())
        g.first = a.description.isEmpty() ? ToUtf8(FromUtf8(ext).toUpper()) + " file"
                                          : ToUtf8(a.description);
      g.second.insert(ext);
      typesOf[id].insert(type);
      for (const auto& t : ContentTypesOf(ext)) typesOf[id].insert(t);
    }
  }
  // The first extension (in order) that points to a type decides its default; one whose
  // standard type it is before one whose content may have it.
  std::map<std::string, std::pair<bool, std::string>> firstExt;  // type -> (by content, ext)
  for (const auto& [id, a] : now)
    for (const auto& ext : a.exts) {
      const std::string standard = MimeTypeOf(ext);
      std::set<std::string> types = ContentTypesOf(ext);
      types.insert(standard);
      for (const auto& type : types) {
        const std::pair<bool, std::string> rank{type != standard, ext};
        auto it = firstExt.find(type);
        if (it == firstExt.end() || rank < it->second) {
          firstExt[type] = rank;
          defaults[type] = id + ".desktop";
        }
      }
    }

  bool entriesChanged = false;
  for (const auto& [id, a] : now) entriesChanged |= WriteEntry(p, a, typesOf[id]);
  std::set<std::string> ours;
  for (const auto& [id, a] : old) {
    ours.insert(id + ".desktop");
    if (now.count(id)) continue;
    entriesChanged |= RemoveOwnFile(p.applications + "/" + id + ".desktop", kMarkerClasses);
    RemoveFile(p.icons + "/" + id + ".png");
  }

  const std::string package = p.mime + "/packages/Zolta.xml";
  const bool packageChanged = globs.empty()
                                  ? RemoveFile(package)
                                  : WriteFileIfChanged(package, QByteArray::fromStdString(MimePackage(globs)));

  const std::string listPath = config + "/mimeapps.list";
  bool readable = false;
  const std::string list = ReadFileText(listPath, &readable);
  const std::string edited = UpdateMimeApps(list, defaults, ours);
  // A list that cannot be read is left alone: rewriting it would lose the user's defaults.
  if (!readable) qWarning("cannot read %s", listPath.c_str());
  else if (edited != list) WriteFileIfChanged(listPath, QByteArray::fromStdString(edited));

  if (packageChanged && DirectoryExists(p.mime + "/packages")) RunTool("update-mime-database", p.mime);
  if (entriesChanged && DirectoryExists(p.applications)) RunTool("update-desktop-database", p.applications);
}

}  // namespace

void ApplyDesktopEffects(RegRoot root, const std::vector<RegChange>& changes, const RegKey& before,
                         const RegKey& after) {
  // A Run value means its autostart entry: an entry that cannot be written fails the write.
  if (root == RegRoot::CurrentUser)
    for (const RegChange& c : changes)
      if (IsRunKey(c.key)) {
        try {
          SyncAutostart(before, after, c.value);
        } catch (const std::exception& e) {
          throw ERegistryException(std::string("autostart entry: ") + e.what());
        }
      }
  try {
    if (root == RegRoot::ClassesRoot) SyncAssociations(before, after);
  } catch (const std::exception& e) {
    qWarning("desktop integration: %s", e.what());
  }
}

}  // namespace platform
