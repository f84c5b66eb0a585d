/*
 * Tests TRegistry, which keeps registry-style keys and typed values in one JSON file per root
 * under the config folder's Zolta/registry. Key and value names match without regard to case but
 * keep the spelling first written, and values round-trip with their type and exact raw bytes. A
 * damaged or unreadable file makes opens throw ERegistryException and is left as it is. Files are
 * private and sit beside a lock file with no leftover temporaries, and writes from several
 * processes all survive. TRegistryBatch holds back storing until the outermost batch ends, and
 * other threads' writes wait for it.
 */
#include "platform/system/Registry.h"

#include "scratch_home.h"

#include <sys/wait.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

class RegistryTest : public ScratchHomeTest {
 protected:
  std::string File(const char* root) {
    // XDG_CONFIG_HOME points at root_/config in ScratchHomeTest, and each root gets its own file
    // named after it.
    return root_ + "/config/Zolta/registry/" + root + ".json";
  }
};

QByteArray Utf16(const QString& s) {
  // The string's UTF-16 code units in host byte order, two bytes per QChar, which is the raw form
  // the registry gives back for string values.
  return QByteArray(reinterpret_cast<const char*>(s.utf16()), int(s.size() * 2));
}

}  // namespace

TEST_F(RegistryTest, KeysAreFoundWithoutCaseAndKeepTheirCase) {
  {
    TRegistry reg;
    // Opening without create fails on a fresh file; with create it makes both levels.
    EXPECT_FALSE(reg.OpenKey("Software\\Zolta", false));
    EXPECT_TRUE(reg.OpenKey("Software\\Zolta", true));
    reg.WriteString("AppUID", "abc");
  }
  TRegistry reg;
  // A leading backslash starts the path at the root, and the spelling differs in case from what
  // was stored.
  EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\zolta"));
  EXPECT_TRUE(reg.OpenKeyReadOnly("software\\ZOLTA"));
  EXPECT_EQ(reg.ReadString("appuid"), "abc");
  reg.WriteString("APPUID", "def");  // the same value, not a second one
  EXPECT_EQ(reg.ReadString("AppUID"), "def");
  std::string file = ReadWholeFile(File("HKEY_CURRENT_USER"));
  EXPECT_NE(file.find("\"Software\""), std::string::npos);
  EXPECT_NE(file.find("\"Zolta\""), std::string::npos);
  EXPECT_NE(file.find("\"AppUID\""), std::string::npos) << "the first spelling is kept";
  EXPECT_EQ(file.find("APPUID"), std::string::npos);

  // Relative paths go from the open key, '\' from the root.
  EXPECT_TRUE(reg.OpenKey("Sub\\Deeper", true));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Zolta\\Sub\\Deeper"));
  reg.CloseKey();
  // After CloseKey, relative paths start at the root, where there is no Deeper key.
  EXPECT_FALSE(reg.KeyExists("Deeper"));
  EXPECT_FALSE(TRegistry(RegRoot::ClassesRoot).KeyExists("Software")) << "roots are apart";
}

TEST_F(RegistryTest, TypedValuesRoundTripWithTheirRawBytes) {
  const QString text = QString::fromUtf8("中文 \u00e9 😀");
  const QByteArray binary("\x00\x01\xfe\xff", 4);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Zolta", true));
    // An empty name stores the key's default value.
    reg.WriteString("", "default text");
    reg.WriteString("Text", text);
    reg.WriteExpandString("Expand", "%HOME%/x");
    reg.WriteInteger("Number", 0xFFFFFFFEu);
    reg.WriteBinaryData("Bytes", binary);
    // The NUL stays in the stored bytes, as the raw check below shows, even though ReadString
    // stops at it.
    reg.WriteString("WithNul", QString("ab") + QChar(0) + "cd");
    reg.WriteString("Lone", QString(QChar(0xD800)));  // not valid UTF-16, kept as bytes
  }
  TRegistry reg;  // read back through the file
  ASSERT_TRUE(reg.OpenKey("Software\\Zolta", false));
  struct Case {
    const char* name;
    RegType type;
    QByteArray raw;
  };
  const Case cases[] = {
      {"", RegType::String, Utf16("default text")},
      {"Text", RegType::String, Utf16(text)},
      {"Expand", RegType::ExpandString, Utf16("%HOME%/x")},
      {"Number", RegType::DWord, QByteArray("\xfe\xff\xff\xff", 4)},
      {"Bytes", RegType::Binary, binary},
      {"WithNul", RegType::String, Utf16(QString("ab") + QChar(0) + "cd")},
      {"Lone", RegType::String, QByteArray("\x00\xd8", 2)},
      {"Missing", RegType::None, QByteArray()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reg.GetDataType(c.name), c.type) << c.name;
    EXPECT_EQ(reg.ReadRaw(c.name), c.raw) << c.name;
    // ValueExists is true exactly when the type is not None, so a missing name reads as
    // RegType::None with empty bytes.
    EXPECT_EQ(reg.ValueExists(c.name), c.type != RegType::None) << c.name;
  }
  EXPECT_EQ(reg.ReadString(""), "default text");
  EXPECT_EQ(reg.ReadString("Text"), text);
  EXPECT_EQ(reg.ReadString("Expand"), "%HOME%/x");
  EXPECT_EQ(reg.ReadString("WithNul"), "ab") << "text ends at the first NUL";
  EXPECT_EQ(reg.ReadInteger("Number"), 0xFFFFFFFEu);
  EXPECT_EQ(reg.ReadBinaryData("Bytes"), binary);
  EXPECT_EQ(reg.ReadString("Missing"), "");
  // A missing name or a wrong type throws on a typed read, except ReadString of a missing name,
  // which returned empty above.
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
  EXPECT_THROW(reg.ReadBinaryData("Text"), ERegistryException);

  reg.WriteInteger("Text", 7);  // a value may change its type
  EXPECT_EQ(reg.GetDataType("Text"), RegType::DWord);
  // Deletion finds the value without regard to case, and a second delete of the same value reports
  // false.
  EXPECT_TRUE(reg.DeleteValue("NUMBER"));
  EXPECT_FALSE(reg.DeleteValue("Number"));
  // A fresh TRegistry starts with no key open, so nothing is found; reopening the key through the
  // file confirms the deletion was stored.
  EXPECT_FALSE(TRegistry().ValueExists("Number"));
  EXPECT_TRUE(reg.OpenKey("\\Software\\Zolta", false));
  EXPECT_FALSE(reg.ValueExists("Number"));
}

TEST_F(RegistryTest, ADamagedFileIsReportedAndKept) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Zolta", true));
    reg.WriteString("AppUID", "keep me");
  }
  const std::string path = File("HKEY_CURRENT_USER");
  const std::string good = ReadWholeFile(path);
  const std::string damaged[] = {
      "",                                         // empty
      good.substr(0, good.size() / 2),            // torn
      "{\"version\":1}",                          // no tree
      "{\"version\":9,\"key\":{}}",               // unknown format
      std::string("\xff\xfe garbage", 10),        // not text
  };
  for (const auto& text : damaged) {
    WriteWholeFile(path, text);
    TRegistry reg;
    // Even a creating open throws rather than starting a new tree over the damaged text.
    EXPECT_THROW(reg.OpenKey("Software\\Zolta", false), ERegistryException) << text;
    EXPECT_THROW(reg.OpenKey("Other", true), ERegistryException);
    EXPECT_EQ(ReadWholeFile(path), text) << "a damaged file is never replaced";
  }
  WriteWholeFile(path, good);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Zolta", false));
  EXPECT_EQ(reg.ReadString("AppUID"), "keep me");

  // Mode 0 leaves the file unreadable to an ordinary user, so the open must throw rather than
  // treat the file as empty.
  chmod(path.c_str(), 0);
  if (access(path.c_str(), R_OK) != 0) {  // (root reads anything)
    TRegistry unreadable;
    EXPECT_THROW(unreadable.OpenKey("Software", false), ERegistryException);
  }
}

TEST_F(RegistryTest, FilesArePrivateAndWritesLeaveNoTemporaries) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Zolta", true));
  // Twenty rewrites give any temporary file twenty chances to be left behind.
  for (int i = 0; i < 20; ++i) reg.WriteInteger("n", uint32_t(i));
  struct stat st {};
  ASSERT_EQ(stat(File("HKEY_CURRENT_USER").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((root_ + "/config/Zolta/registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string listing;
  FILE* p = popen(("ls -A '" + root_ + "/config/Zolta/registry'").c_str(), "r");
  char buf[256];
  while (fgets(buf, sizeof buf, p)) listing += buf;
  pclose(p);
  // Only the dot-named lock file and the JSON file may remain.
  EXPECT_EQ(listing, ".HKEY_CURRENT_USER.lock\nHKEY_CURRENT_USER.json\n");
}

TEST_F(RegistryTest, WritersInSeveralProcessesLoseNothing) {
  // Four forked children each write 25 distinct values under one key, 100 in all; losing any one
  // between processes fails the reads at the end.
  constexpr int kChildren = 4, kWrites = 25;
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    pid_t pid = fork();
    // Each child opens its own TRegistry after fork and leaves through _exit, so none of the
    // parent's copied test state runs on exit.
    if (pid == 0) {
      TRegistry reg;
      if (!reg.OpenKey("Software\\Zolta\\Counters", true)) _exit(1);
      for (int i = 0; i < kWrites; ++i)
        reg.WriteInteger(QString("c%1_%2").arg(c).arg(i), uint32_t(i));
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Zolta\\Counters", false));
  for (int c = 0; c < kChildren; ++c)
    for (int i = 0; i < kWrites; ++i)
      EXPECT_EQ(reg.ReadInteger(QString("c%1_%2").arg(c).arg(i)), uint32_t(i));
}

TEST_F(RegistryTest, ABatchIsStoredOnceAtItsEndAndOthersWaitForIt) {
  const std::string path = File("HKEY_CURRENT_USER");
  {
    TRegistry seed;
    ASSERT_TRUE(seed.OpenKey("Software\\Zolta", true));
    seed.WriteString("Kept", "before");
  }
  const std::string before = ReadWholeFile(path);
  std::atomic<bool> otherStarted{false};
  std::thread other;
  {
    // Until this scope ends, the stored file stays unchanged, while reads in this process already
    // see the pending changes.
    TRegistryBatch batch(RegRoot::CurrentUser);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Zolta\\Batch", true));
    for (int i = 0; i < 10; ++i) reg.WriteInteger(QString("n%1").arg(i), uint32_t(i));
    {
      TRegistryBatch inner(RegRoot::CurrentUser);  // joins the outer batch
      reg.WriteString("Inner", "x");
    }
    EXPECT_EQ(TRegistry().KeyExists("\\Software\\Zolta\\Batch"), true) << "reads see the batch";
    EXPECT_EQ(reg.ReadInteger("n9"), 9u);
    EXPECT_EQ(ReadWholeFile(path), before) << "nothing stored before the end";
    // Another thread's write meanwhile waits for the batch's end instead of being lost.
    other = std::thread([&] {
      otherStarted = true;
      TRegistry r;
      r.OpenKey("Software\\Zolta", true);
      r.WriteString("Other", "thread");
    });
    // Only the thread's start is awaited, not its write, which has to wait for this scope to end.
    EXPECT_TRUE(WaitFor([&] { return otherStarted.load(); }));
  }
  other.join();
  // Taken after both writes, so the empty batch below can be compared against it.
  const std::string after = FileStamp(path);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Zolta", false));
  EXPECT_EQ(reg.ReadString("Kept"), "before");
  EXPECT_EQ(reg.ReadString("Other"), "thread") << "the waiting write is kept";
  ASSERT_TRUE(reg.OpenKey("Batch", false));
  EXPECT_EQ(reg.ReadString("Inner"), "x");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(reg.ReadInteger(QString("n%1").arg(i)), uint32_t(i));

  // A batch that changes nothing writes nothing.
  {
    TRegistryBatch batch(RegRoot::CurrentUser);
    TRegistry again;
    ASSERT_TRUE(again.OpenKey("Software\\Zolta\\Batch", true));
    // Rewriting Inner with the value it already holds counts as no change.
    again.WriteString("Inner", "x");
  }
  EXPECT_EQ(FileStamp(path), after);
}
