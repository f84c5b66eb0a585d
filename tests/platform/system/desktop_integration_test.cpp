/*
 * Writes registry keys through TRegistry in a scratch home and checks the desktop files that
 * result. A file-type registration gives a .desktop entry, a PNG icon, an entry in a shared MIME
 * package and a mimeapps.list default, while a value under the Run key gives an autostart entry.
 * Removing keys removes only these files. DesktopTest places a copy of the child probe in a folder
 * whose path holds every awkward character, so launching an entry through gio reports the
 * arguments the program really received. Snapshot compares the files before and after a repeated
 * write, and checks that need optional desktop tools run only when those tools are installed.
 */
#include "platform/system/Registry.h"

#include "platform/system/Paths.h"
#include "scratch_home.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <map>
#include <unistd.h>

using namespace platform;

namespace {

// A program path with '%' is started through sh (see ExecFromCommand); the value's own
// escapes double each backslash.
const std::string kExecStart = R"(Exec=/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" ")";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A path as a desktop entry's value holds it: each backslash doubled.
std::string EscapedValue(const std::string& s) {
  // Only backslashes are doubled, so "a\b" becomes "a\\b". The paths used here hold no newlines or
  // tabs.
  std::string out;
  for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// A program folder whose path holds blanks, quotes, '$', '%', a backslash and a backtick,
// with a real program named Zolta (the probe, which reports how it was started) and an icon.
class DesktopTest : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    // Blanks, quotes, "$HOME", "100%", a backslash and a backtick each need their own escape in an
    // Exec line.
    folder_ = root_ + "/My \"Zolta\" $HOME 100% \\back`tick";
    ASSERT_TRUE(ForceDirectories(folder_ + "/icons"));
    program_ = folder_ + "/Zolta";
    ASSERT_TRUE(QFile::copy(ZOLTA_CHILD_PROBE, Q(program_)));
    // Makes the copy executable whatever mode it was given.
    chmod(program_.c_str(), 0755);
    icon_ = folder_ + "/icons/mp3.ico";
    // A 48x48 red ICO that registration is expected to turn into a PNG of the same size and
    // colour.
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(Q(icon_), "ICO"));
    data_ = root_ + "/data";
    config_ = root_ + "/config";
    ASSERT_TRUE(ForceDirectories(config_ + "/autostart"));
  }
  void TearDown() override {
    // Clears the probe's report variable for the next test.
    unsetenv("ZOLTA_PROBE_REPORT");
    ScratchHomeTest::TearDown();
  }

  // The keys a file-type registration writes.
  void Register(const QString& ext, const QString& progId, const std::string& icon) {
    // Writes the four keys of one registration: extension to progId, progId's DefaultIcon, the
    // open verb's name (which becomes Name=), and the quoted command with "%1". The leading
    // backslash makes each path absolute.
    TRegistry reg(RegRoot::ClassesRoot);
    ASSERT_TRUE(reg.OpenKey("\\" + ext, true));
    reg.WriteString("", progId);
    ASSERT_TRUE(reg.OpenKey("\\" + progId + "\\DefaultIcon", true));
    reg.WriteString("", Q(icon));
    ASSERT_TRUE(reg.OpenKey("\\" + progId + "\\shell\\open", true));
    reg.WriteString("", QString::fromUtf8("用Zolta 播放"));
    ASSERT_TRUE(reg.OpenKey("\\" + progId + "\\shell\\open\\command", true));
    reg.WriteString("", Q("\"" + program_ + "\" \"%1\""));
  }

  // Every file the desktop effects own, by path, with its bytes.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (const std::string& dir : {data_ + "/applications", data_ + "/icons", data_ + "/mime/packages",
                                  config_ + "/autostart"}) {
      QDirIterator it(Q(dir), QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        // Paths containing mimeinfo.cache are left out of the comparison.
        if (path.find("mimeinfo.cache") == std::string::npos) files[path] = ReadWholeFile(path);
      }
    }
    files[config_ + "/mimeapps.list"] = ReadWholeFile(config_ + "/mimeapps.list");
    return files;
  }

  // Starts the desktop entry the way a file manager does, with file, and returns the
  // arguments the program received.
  std::vector<std::string> Launch(const std::string& entry, const std::vector<std::string>& files) {
    const std::string report = root_ + "/launched";
    unlink(report.c_str());
    setenv("ZOLTA_PROBE_REPORT", report.c_str(), 1);
    std::vector<std::string> argv = {"gio", "launch", entry};
    argv.insert(argv.end(), files.begin(), files.end());
    int code = -1;
    RunCapture(argv, &code);
    unsetenv("ZOLTA_PROBE_REPORT");
    EXPECT_EQ(code, 0);
    if (!WaitFor([&] { return access(report.c_str(), F_OK) == 0; })) return {};
    auto fields = SplitNul(ReadWholeFile(report));
    // Skips the first three NUL-separated fields (session, stdin, stdout), leaving the arguments.
    return std::vector<std::string>(fields.begin() + 3, fields.end());
  }

  std::string folder_, program_, icon_, data_, config_;
};

// An .ico holding several pictures (PNG-coded entries, as icon editors write them).
QByteArray IcoOf(const std::vector<QImage>& images) {
  // Writes an ICO by hand: a 6-byte header (0, type 1, count), one 16-byte directory entry per
  // picture, then the PNG data. With three pictures the first picture starts at 6 + 48 = 54, and
  // each later offset adds the previous PNG's size.
  auto le16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto le32 = [&](QByteArray& b, int v) { le16(b, v & 0xFFFF); le16(b, (v >> 16) & 0xFFFF); };
  std::vector<QByteArray> pngs;
  for (const auto& img : images) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    pngs.push_back(png);
  }
  QByteArray ico;
  le16(ico, 0);
  le16(ico, 1);
  le16(ico, int(images.size()));
  int offset = 6 + 16 * int(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Width and height are stored in one byte each, so 256 would be written as 0.
    ico.append(char(images[i].width() & 0xFF)).append(char(images[i].height() & 0xFF));
    ico.append(char(0)).append(char(0));
    le16(ico, 1);
    le16(ico, 32);
    le32(ico, int(pngs[i].size()));
    le32(ico, offset);
    offset += int(pngs[i].size());
  }
  for (const auto& png : pngs) ico.append(png);
  return ico;
}

}  // namespace

TEST_F(DesktopTest, IconsAreMadeUsableForTheDesktop) {
  QImage small(16, 16, QImage::Format_ARGB32), large(64, 64, QImage::Format_ARGB32);
  small.fill(Qt::blue);
  large.fill(Qt::green);
  const std::string multi = folder_ + "/icons/multi.ico";
  // Pictures of 16, 64 and 16 pixels: the 64x64 green one must become the PNG.
  WriteWholeFile(multi, IcoOf({small, large, small}).toStdString());
  Register(".mp3", "Zolta_MP3", multi);
  QImage png(Q(data_ + "/icons/Zolta/Zolta_MP3.png"), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), QSize(64, 64)) << "the largest picture";
  EXPECT_EQ(QColor(png.pixel(1, 1)), QColor(Qt::green));

  const std::string ready = folder_ + "/icons/flac.png";
  ASSERT_TRUE(large.save(Q(ready), "PNG"));
  // A PNG path given in quotes with a ",0" index is named directly in Icon=, and no copy is made.
  Register(".flac", "Zolta_FLAC", "\"" + ready + "\",0");
  EXPECT_NE(ReadWholeFile(data_ + "/applications/Zolta_FLAC.desktop")
                .find("\nIcon=" + EscapedValue(ready) + "\n"),
            std::string::npos)
      << "a PNG is named as it is";
  EXPECT_FALSE(FileExists(data_ + "/icons/Zolta/Zolta_FLAC.png"));
}

TEST_F(DesktopTest, FileTypeRegistrationBecomesTheDesktopsAssociation) {
  WriteWholeFile(config_ + "/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");
  // ".MP3" in upper case still maps to audio/mpeg, with a case-insensitive glob. In the expected
  // Exec line, \\" is the value-level escape of \", and \\\\back is the escaped form of the path's
  // backslash.
  Register(".MP3", "Zolta_MP3", icon_);

  const std::string entry = data_ + "/applications/Zolta_MP3.desktop";
  const std::string png = data_ + "/icons/Zolta/Zolta_MP3.png";
  EXPECT_EQ(ReadWholeFile(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=用Zolta 播放\n"
            + kExecStart + root_ + R"(/My \\"Zolta\\" \\$HOME 100%% \\\\back\\`tick/Zolta" %f)" "\n"
            "Icon=" + EscapedValue(png) + "\n"
            "MimeType=audio/mpeg;\n"
            "NoDisplay=true\n"
            "Terminal=false\n"
            "X-Zolta-Registry=Classes\n");
  QImage icon(Q(png), "PNG");
  ASSERT_FALSE(icon.isNull()) << "the .ico was converted to a PNG";
  EXPECT_EQ(icon.size(), QSize(48, 48));
  EXPECT_EQ(QColor(icon.pixel(10, 10)), QColor(Qt::red));

  const std::string package = ReadWholeFile(data_ + "/mime/packages/Zolta.xml");
  EXPECT_NE(package.find("<mime-type type=\"audio/mpeg\">"), std::string::npos) << package;
  EXPECT_NE(package.find("<glob pattern=\"*.mp3\" case-sensitive=\"false\"/>"), std::string::npos);
  const std::string list = ReadWholeFile(config_ + "/mimeapps.list");
  EXPECT_NE(list.find("text/plain=editor.desktop\n"), std::string::npos) << "the user's own default stays";
  EXPECT_NE(list.find("audio/mpeg=Zolta_MP3.desktop;\n"), std::string::npos) << list;

  if (HaveProgram("update-mime-database")) {
    const std::string globs = ReadWholeFile(data_ + "/mime/globs2");
    EXPECT_NE(globs.find(":audio/mpeg:*.mp3\n"), std::string::npos) << "cache refreshed, no case flag";
  }
  if (HaveProgram("update-desktop-database")) {
    EXPECT_NE(ReadWholeFile(data_ + "/applications/mimeinfo.cache").find("audio/mpeg=Zolta_MP3.desktop;"),
              std::string::npos);
  }
  if (HaveProgram("xdg-mime")) {
    int code = -1;
    EXPECT_EQ(RunCapture({"xdg-mime", "query", "default", "audio/mpeg"}, &code), "Zolta_MP3.desktop\n");
    EXPECT_EQ(code, 0);
  }
  if (HaveProgram("desktop-file-validate")) {
    int code = -1;
    std::string out = RunCapture({"desktop-file-validate", entry}, &code);
    EXPECT_EQ(code, 0) << out;
  }

  auto first = Snapshot();
  // Writing the same registration again must leave every owned file byte for byte the same.
  Register(".MP3", "Zolta_MP3", icon_);  // as every start of the player does
  EXPECT_EQ(Snapshot(), first) << "writing twice gives the same files";
}

TEST_F(DesktopTest, TheEntryStartsTheProgramWithTheFile) {
  if (!HaveProgram("gio")) GTEST_SKIP() << "no desktop launcher (gio) installed";
  Register(".mp3", "Zolta_MP3", icon_);
  // The song's name holds quotes, "$1", '%', an apostrophe, a backslash and a backtick. It must
  // arrive as one unchanged argument through %f and the sh wrapper.
  const std::string song = root_ + "/a \"song\" $1 100% 'x' \\b`c.mp3";
  WriteWholeFile(song, "");
  EXPECT_EQ(Launch(data_ + "/applications/Zolta_MP3.desktop", {song}), std::vector<std::string>{song});
}

TEST_F(DesktopTest, AnExtensionWithoutAStandardTypeGetsItsOwn) {
  // An extension with no known type gets application/x-zolta- plus the lower-case extension, a
  // "ZXQ file" comment and a case-insensitive glob.
  Register(".ZxQ", "Zolta_ZXQ", icon_);
  Register(".mp3", "Zolta_MP3", folder_ + "/Zolta,0");  // an icon Qt cannot read: none named
  const std::string zxq = ReadWholeFile(data_ + "/applications/Zolta_ZXQ.desktop");
  EXPECT_NE(zxq.find("MimeType=application/x-zolta-zxq;\n"), std::string::npos) << zxq;
  const std::string mp3 = ReadWholeFile(data_ + "/applications/Zolta_MP3.desktop");
  // An icon that Qt cannot read leaves out the Icon= line.
  EXPECT_EQ(mp3.find("Icon="), std::string::npos) << mp3;
  const std::string package = ReadWholeFile(data_ + "/mime/packages/Zolta.xml");
  EXPECT_NE(package.find("<mime-type type=\"application/x-zolta-zxq\">\n"
                         "    <comment>ZXQ file</comment>\n"
                         "    <glob pattern=\"*.zxq\" case-sensitive=\"false\"/>"),
            std::string::npos)
      << package;
  if (HaveProgram("xdg-mime")) {
    int code = -1;
    EXPECT_EQ(RunCapture({"xdg-mime", "query", "default", "application/x-zolta-zxq"}, &code),
              "Zolta_ZXQ.desktop\n");
  }
  if (HaveProgram("gio") && HaveProgram("update-mime-database")) {
    // The desktop's own type detection sees the upper-case name as our type.
    const std::string file = root_ + "/TRACK.ZXQ";
    WriteWholeFile(file, "not audio at all");
    int code = -1;
    std::string info = RunCapture({"gio", "info", "-a", "standard::content-type", file}, &code);
    EXPECT_NE(info.find("application/x-zolta-zxq"), std::string::npos) << info;
  }
}

TEST_F(DesktopTest, UnregisteringRemovesOnlyOurFiles) {
  WriteWholeFile(config_ + "/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");
  Register(".mp3", "Zolta_MP3", icon_);
  Register(".flac", "Zolta_FLAC", icon_);
  ASSERT_TRUE(FileExists(data_ + "/applications/Zolta_FLAC.desktop"));
  {
    TRegistry reg(RegRoot::ClassesRoot);
    // Deleting the command value removes the FLAC entry, its icon, its mimeapps lines and its MIME
    // types, and leaves the MP3 registration in place.
    ASSERT_TRUE(reg.OpenKey("\\Zolta_FLAC\\shell\\open\\command", false));
    EXPECT_TRUE(reg.DeleteValue(""));
  }
  EXPECT_FALSE(FileExists(data_ + "/applications/Zolta_FLAC.desktop"));
  EXPECT_FALSE(FileExists(data_ + "/icons/Zolta/Zolta_FLAC.png"));
  EXPECT_TRUE(FileExists(data_ + "/applications/Zolta_MP3.desktop"));
  std::string list = ReadWholeFile(config_ + "/mimeapps.list");
  EXPECT_EQ(list.find("Zolta_FLAC"), std::string::npos) << list;
  EXPECT_EQ(ReadWholeFile(data_ + "/mime/packages/Zolta.xml").find("flac"), std::string::npos);

  {
    TRegistry reg(RegRoot::ClassesRoot);
    ASSERT_TRUE(reg.OpenKey("\\.mp3", false));
    // Pointing .mp3 at another progId removes the MP3 entry, the whole package once no types are
    // left, and every line of ours in mimeapps.list, while the user's text/plain line stays.
    reg.WriteString("", "SomeOtherPlayer.mp3");  // another program took the type over
  }
  EXPECT_FALSE(FileExists(data_ + "/applications/Zolta_MP3.desktop"));
  EXPECT_FALSE(FileExists(data_ + "/mime/packages/Zolta.xml"));
  list = ReadWholeFile(config_ + "/mimeapps.list");
  EXPECT_EQ(list.find("Zolta"), std::string::npos) << list;
  EXPECT_NE(list.find("text/plain=editor.desktop"), std::string::npos);
}

// An autostart entry that cannot be written fails the write, and the value stays as it was.
TEST_F(DesktopTest, RunValueWhoseAutostartEntryCannotBeWrittenIsNotWritten) {
  (void)rmdir((config_ + "/autostart").c_str());  // an empty folder the fixture may have made
  // A plain file where the autostart folder should be makes the entry unwritable. WriteString must
  // throw, and a fresh TRegistry must not see the value.
  WriteWholeFile(config_ + "/autostart", "not a folder\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Run", true));
  EXPECT_THROW(reg.WriteString("Zolta", Q("\"" + program_ + "\"")), ERegistryException);
  TRegistry again;
  ASSERT_TRUE(again.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Run", false));
  EXPECT_FALSE(again.ValueExists("Zolta"));
}

TEST_F(DesktopTest, RunKeyValueIsAnAutostartEntry) {
  const std::string entry = config_ + "/autostart/Zolta.desktop";
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Run", true));
    // The value's name gives Zolta.desktop. The Exec line is escaped as in a file-type entry, with
    // -autorun kept after the program.
    reg.WriteString("Zolta", Q("\"" + program_ + "\" -autorun"));
  }
  EXPECT_EQ(ReadWholeFile(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Zolta\n"
            + kExecStart + root_ + R"(/My \\"Zolta\\" \\$HOME 100%% \\\\back\\`tick/Zolta" -autorun)" "\n"
            "Terminal=false\n"
            "X-Zolta-Registry=Run\n");
  if (HaveProgram("gio")) {
    EXPECT_EQ(Launch(entry, {}), std::vector<std::string>{"-autorun"});
  }

  // A user's own entry of the same name as a value that is deleted stays.
  WriteWholeFile(config_ + "/autostart/Mine.desktop", "[Desktop Entry]\nExec=mine\n");
  TRegistry reg;
  // The key path is matched regardless of case, as is the value name "ZOLTA" below. "Mine" is no
  // value, so deleting it returns false and leaves the user's file alone.
  ASSERT_TRUE(reg.OpenKey("software\\microsoft\\windows\\currentversion\\run", false));
  EXPECT_FALSE(reg.DeleteValue("Mine"));
  EXPECT_TRUE(FileExists(config_ + "/autostart/Mine.desktop"));
  EXPECT_TRUE(reg.DeleteValue("ZOLTA"));
  EXPECT_FALSE(FileExists(entry)) << "deleting the value deletes the entry";
  // Values elsewhere are no autostart entries.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Zolta", true));
  reg.WriteString("Zolta", "x");
  EXPECT_FALSE(FileExists(entry));
}

TEST_F(DesktopTest, RegistrationsFromSeveralThreadsAllReachTheDesktop) {
  const std::vector<std::vector<QString>> groups = {
      {"mp3", "flac"}, {"ogg", "wav"}, {"aac", "ape"}};
  std::vector<std::thread> threads;
  for (const auto& group : groups)
    threads.emplace_back([&, group] {
      for (const QString& ext : group) Register("." + ext, "Zolta_" + ext.toUpper(), icon_);
    });
  for (auto& t : threads) t.join();
  const std::string package = ReadWholeFile(data_ + "/mime/packages/Zolta.xml");
  const std::string list = ReadWholeFile(config_ + "/mimeapps.list");
  for (const auto& group : groups)
    for (const QString& ext : group) {
      const std::string id = "Zolta_" + ext.toUpper().toStdString();
      EXPECT_TRUE(FileExists(data_ + "/applications/" + id + ".desktop")) << id;
      EXPECT_NE(package.find("\"*." + ext.toStdString() + "\""), std::string::npos) << id;
      EXPECT_NE(list.find("=" + id + ".desktop;"), std::string::npos) << id;
    }
}

TEST_F(DesktopTest, AMimeappsListThatCannotBeReadIsLeftAlone) {
  // Reading /proc/self/mem from its start fails, as reading an unreadable file does.
  const std::string list = config_ + "/mimeapps.list";
  // A symlink to /proc/self/mem makes the list unreadable. Registration must leave the link in
  // place (readlink still succeeds) and still write the entry.
  ASSERT_EQ(symlink("/proc/self/mem", list.c_str()), 0);
  Register(".mp3", "Zolta_MP3", icon_);
  char target[64] = {};
  EXPECT_GT(readlink(list.c_str(), target, sizeof target - 1), 0) << "the list was replaced";
  EXPECT_TRUE(FileExists(data_ + "/applications/Zolta_MP3.desktop"));
}

TEST_F(DesktopTest, ABatchOfRegistrationsRefreshesTheDesktopOnce) {
  // The desktop's tools, each run counted, then the real one (when installed) run.
  const std::string bin = root_ + "/bin", runs = root_ + "/tool-runs";
  ASSERT_TRUE(ForceDirectories(bin));
  // Puts a wrapper for each desktop tool first on PATH. Each wrapper appends the tool's name to
  // the runs file, then runs the real tool if one is found or exits 0.
  for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
    int code = -1;
    // command -v prints the tool's path or nothing, and "|| true" keeps the exit status 0 when it
    // is absent. The tool's name is passed as $0.
    std::string real = RunCapture({"sh", "-c", "command -v \"$0\" || true", tool}, &code);
    if (!real.empty() && real.back() == '\n') real.pop_back();
    const std::string script = bin + "/" + tool;
    WriteWholeFile(script, "#!/bin/sh\necho " + std::string(tool) + " >> '" + runs + "'\n" +
                               (real.empty() ? "exit 0\n" : "exec " + real + " \"$@\"\n"));
    chmod(script.c_str(), 0755);
  }
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  const std::string registry = config_ + "/Zolta/registry/HKEY_CLASSES_ROOT.json";
  const QStringList exts = {"mp3", "flac", "ogg", "wav"};
  auto registerAll = [&] {
    // Every registration made while the batch lives leads to one run of each tool, not one per
    // registration.
    TRegistryBatch batch(RegRoot::ClassesRoot);
    for (const QString& ext : exts) Register("." + ext, "Zolta_" + ext.toUpper(), icon_);
  };

  registerAll();
  EXPECT_EQ(ReadWholeFile(runs), "update-mime-database\nupdate-desktop-database\n");
  const std::string list = ReadWholeFile(config_ + "/mimeapps.list");
  for (const QString& ext : exts) {
    const std::string id = "Zolta_" + ext.toUpper().toStdString();
    EXPECT_TRUE(FileExists(data_ + "/applications/" + id + ".desktop")) << id;
    EXPECT_NE(list.find("=" + id + ".desktop;"), std::string::npos) << id;
  }
  const std::string stored = FileStamp(registry);
  const auto files = Snapshot();

  unlink(runs.c_str());
  // An unchanged batch runs no tool and leaves the registry file's stamp and every owned file as
  // they were.
  registerAll();  // as a later start does
  EXPECT_FALSE(FileExists(runs)) << ReadWholeFile(runs);
  EXPECT_EQ(FileStamp(registry), stored) << "the registry file is not written again";
  EXPECT_EQ(Snapshot(), files);

  // A lost entry comes back at the next batch.
  unlink((data_ + "/applications/Zolta_OGG.desktop").c_str());
  // Only the lost desktop entry is rewritten. The MIME data did not change, so only
  // update-desktop-database runs.
  registerAll();
  EXPECT_TRUE(FileExists(data_ + "/applications/Zolta_OGG.desktop"));
  EXPECT_EQ(ReadWholeFile(runs), "update-desktop-database\n");
  setenv("PATH", oldPath.c_str(), 1);
}
