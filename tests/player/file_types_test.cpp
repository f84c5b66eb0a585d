// File types: every start registers the sixteen extensions under the classes root, and the
// registry layer makes them the desktop's own associations; a second start leaves the same
// files, and another program's association is taken over.
#include "PlayerFixture.h"

#include "platform/system/Paths.h"
#include "platform/system/Registry.h"
#include "player/UnitPlayList.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>
#include <nlohmann/json.hpp>

namespace {

using platform::RegRoot;
using platform::TRegistry;

// Reads a key's unnamed value under the classes root; a missing key gives a marker text, so an
// absent key stays distinct from a key with an empty value.
QString Value(const QString& key) {
  TRegistry reg(RegRoot::ClassesRoot);
  if (!reg.OpenKeyReadOnly(key)) return QStringLiteral("<no key>");
  return reg.ReadString(QString());
}

}  // namespace

class FileTypes : public PlayerFixture {
 protected:
  // The desktop files the associations own, by path, with their bytes.
  std::map<QString, QByteArray> DesktopFiles() {
    // Keyed by full path, so the files of two starts can be matched one by one.
    std::map<QString, QByteArray> files;
    for (const QString& dir : {Path("data/applications"), Path("data/mime/packages"),
                               Path("data/icons")}) {
      // Walks each folder and all its subfolders; files that cannot be opened are left out.
      QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) files[f.fileName()] = f.readAll();
      }
    }
    // The list of default applications is compared too, since it holds the desktop's chosen
    // defaults.
    QFile list(Path("config/mimeapps.list"));
    if (list.open(QIODevice::ReadOnly)) files[list.fileName()] = list.readAll();
    return files;
  }
};

TEST_F(FileTypes, AStartRegistersTheSixteenClassesWithTheOpenCommand) {
  Open();
  const QString dir = QString::fromStdString(platform::ProgramDir());
  // Both the program and %1 are quoted so paths with blanks stay one argument; the match needs
  // ProgramDir to end with its separator, as it is joined straight to the name.
  EXPECT_EQ(OpenCommand(), "\"" + dir + "Zolta\" \"%1\"");
  // For each extension the dotted key names the class "Zolta_" plus the extension as listed, and
  // that class carries the icon, the open caption and the open command, with a desktop entry of
  // the same id.
  for (const char* e : kFileTypeExts) {
    const QString ext = QString::fromLatin1(e), id = "Zolta_" + ext;
    EXPECT_EQ(Value("\\." + ext), id);
    EXPECT_EQ(Value("\\" + id + "\\DefaultIcon"), dir + "logo.ico");
    EXPECT_EQ(Value("\\" + id + "\\shell\\open"), "用Zolta 播放");
    EXPECT_EQ(Value("\\" + id + "\\shell\\open\\command"), OpenCommand());
    EXPECT_TRUE(QFile::exists(Path("data/applications/" + id + ".desktop"))) << e;
  }
  // The keys keep the letter case of the list.
  QStringList names;
  {
    // The registry layer keeps the classes root as a JSON tree; it is read directly so the key
    // names are compared as stored, letter case included.
    QFile f(Path("config/Zolta/registry/HKEY_CLASSES_ROOT.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto tree = nlohmann::json::parse(f.readAll().toStdString());
    for (const auto& k : tree["key"]["keys"])
      names << QString::fromStdString(k["name"].get<std::string>());
  }
  for (const char* e : kFileTypeExts) EXPECT_TRUE(names.contains(QString(".") + e)) << e;
  // A missing package file gives an empty array, so the pattern checks fail instead of the test
  // stopping.
  const QByteArray package = [&] {
    QFile f(Path("data/mime/packages/Zolta.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  for (const char* glob : {"*.mp3", "*.flac", "*.ape", "*.wma", "*.cue", "*.lrcx"})
    EXPECT_TRUE(package.contains(QByteArray("pattern=\"") + glob + "\"")) << glob;
  QFile list(Path("config/mimeapps.list"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  // Splitting at '[' and taking piece 1 skips to the first section: "[Default
  // Applications]\naudio/mpeg=…" splits into "" and "Default Applications]\naudio/mpeg=…"; with no
  // '[' value(1) is empty and both checks fail.
  const QByteArray defaults = list.readAll().split('[').value(1);
  EXPECT_TRUE(defaults.startsWith("Default Applications]"));
  // Newlines on both sides make the whole line match, not a longer entry that contains it.
  EXPECT_TRUE(defaults.contains("\naudio/mpeg=Zolta_MP3.desktop;\n")) << defaults.toStdString();

  if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
    QProcess q;
    q.start("xdg-mime", {"query", "default", "audio/mpeg"});
    // At most twenty seconds for the query.
    ASSERT_TRUE(q.waitForFinished(20000));
    // The program is not in the tests' folder, so xdg-mime passes over the list's choice
    // and takes the first entry of the desktop's cache that declares the type.
    EXPECT_TRUE(q.readAllStandardOutput().trimmed().startsWith("Zolta_"));
  }
}

TEST_F(FileTypes, StartingAgainLeavesTheSameFilesAndTakesOverOtherPrograms) {
  {
    // Another program's association is planted first; the scope ends before the start, so the
    // writes are done when the player reads the registry.
    TRegistry reg(RegRoot::ClassesRoot);
    ASSERT_TRUE(reg.OpenKey("\\.MP3", true));
    reg.WriteString("", "Other_MP3");
    ASSERT_TRUE(reg.OpenKey("\\Other_MP3\\shell\\open\\command", true));
    reg.WriteString("", "\"/usr/bin/other\" \"%1\"");
  }
  Open();
  const auto first = DesktopFiles();
  // The dotted key now names the player's class instead of the planted one.
  EXPECT_EQ(Value("\\.mp3"), "Zolta_MP3");
  // Destroying the window ends the first start, so the next Open is a fresh start on the same
  // files.
  window.reset();
  Open();
  const auto second = DesktopFiles();
  // More than sixteen, since the folders hold the mime package, the list and icons besides the
  // sixteen desktop entries.
  EXPECT_GT(first.size(), 16u);
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [path, bytes] : first) {
    ASSERT_TRUE(second.count(path)) << path.toStdString();
    EXPECT_EQ(second.at(path), bytes) << path.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path("data/applications/Other_MP3.desktop")));
}

TEST_F(FileTypes, AFirstStartRunsEachDesktopToolOnceAndALaterStartNone) {
  // Each tool counted, then the real one run when installed.
  const QString bin = Path("bin"), runs = Path("tool-runs");
  ASSERT_TRUE(QDir().mkpath(bin));
  for (const QString tool : {"update-mime-database", "update-desktop-database"}) {
    const QString real = QStandardPaths::findExecutable(tool);
    QFile script(bin + "/" + tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each wrapper logs its name, then runs the real tool with its arguments or exits with success
    // when none is installed, so the count works either way.
    script.write(("#!/bin/sh\necho " + tool + " >> '" + runs + "'\n" +
                  (real.isEmpty() ? QString("exit 0\n") : "exec " + real + " \"$@\"\n"))
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
  }
  const QByteArray oldPath = qgetenv("PATH");
  // Prepending bin makes the wrappers shadow the real tools for the program's child processes.
  qputenv("PATH", bin.toUtf8() + ":" + oldPath);
  auto toolRuns = [&] {
    QFile f(runs);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  Open();
  // A first start runs each tool exactly once, the mime database first.
  EXPECT_EQ(toolRuns(), "update-mime-database\nupdate-desktop-database\n");
  window.reset();
  // The log is removed so it holds only what the second start runs.
  QFile::remove(runs);
  Open();
  EXPECT_EQ(toolRuns(), "");
  qputenv("PATH", oldPath);
}

TEST_F(FileTypes, RealFilesOfEachTypeOpenWithThePlayer) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty() ||
      QStandardPaths::findExecutable("gio").isEmpty() ||
      QStandardPaths::findExecutable("xdg-mime").isEmpty())
    GTEST_SKIP() << "ffmpeg, gio or xdg-mime is not installed";
  Open();
  // Runs a tool and gives its trimmed output, or an empty text when it exits with failure.
  auto run = [](const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
  };
  // A second of sound in each format ffmpeg writes, as a user's files are.
  const std::pair<const char*, QStringList> encoded[] = {
      {"AAC", {"-c:a", "aac", "-f", "adts"}}, {"AC3", {"-c:a", "ac3"}},
      {"FLAC", {"-c:a", "flac"}},             {"M4A", {"-c:a", "aac", "-f", "ipod"}},
      {"MP2", {"-c:a", "mp2"}},               {"MP3", {"-c:a", "libmp3lame"}},
      {"OGG", {"-c:a", "libvorbis"}},         {"TTA", {"-c:a", "tta"}},
      {"WAV", {"-c:a", "pcm_s16le"}},         {"wma", {"-c:a", "wmav2"}},
  };
  const QString media = Path("home/media");
  QDir().mkpath(media);
  int checked = 0;
  for (const auto& [ext, codec] : encoded) {
    // The file's extension is lower case, while the desktop entry below keeps the case of the
    // table's name.
    const QString file = media + "/song." + QString::fromLatin1(ext).toLower();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       "sine=frequency=440:duration=1", "-ac", "2"}
                               << codec << file);
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    if (ffmpeg.exitCode() != 0) continue;  // an encoder this ffmpeg lacks
    // Uses the table's spelling, so "wma" looks for Zolta_wma.desktop while the others are in
    // capitals.
    const QString entry = QStringLiteral("Zolta_") + ext + ".desktop";
    QFile desktop(Path("data/applications/" + entry));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly)) << ext;
    const QString declared = QString::fromUtf8(desktop.readAll());
    // Keeps what follows the attribute name in gio's output, the type itself.
    const QString gioType = run("gio", {"info", "-a", "standard::content-type", file})
                                .section("standard::content-type:", 1).trimmed();
    const QString genericType = run("xdg-mime", {"query", "filetype", file});
    // The two tools can name different types for one file; each one must be declared and defaulted
    // to the player.
    for (const QString& type : {gioType, genericType}) {
      SCOPED_TRACE(std::string(ext) + " " + type.toStdString());
      ASSERT_FALSE(type.isEmpty());
      // Types that say nothing of the content are left to other programs.
      if (type == "application/octet-stream" || type == "text/plain") continue;
      // The type must be an entry of the MimeType list: "MimeType=audio/x-wav;audio/wav;" matches
      // "audio/wav" with "audio/x-wav;" as the optional prefix; escaping keeps characters such as
      // '.' and '+' in types literal.
      EXPECT_TRUE(declared.contains(QRegularExpression("MimeType=(.*;)?" +
                                                       QRegularExpression::escape(type) + ";")))
          << declared.toStdString();
      // The desktop's default for this type must be one of the player's entries.
      EXPECT_TRUE(run("xdg-mime", {"query", "default", type}).startsWith("Zolta_"));
      ++checked;
    }
  }
  // At least one type was checked, so the test cannot pass with every encoder missing.
  EXPECT_GT(checked, 0);
}
