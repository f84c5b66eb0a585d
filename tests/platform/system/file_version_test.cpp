/*
 * Checks that GetFileVersion reads the version stamped into a note section of the probe
 * executable, also after strip, and returns the all-zero version for anything without a readable
 * note. That covers plain text, cut-short or header-only copies, a section table offset past the
 * end, a renamed section, a missing file, a system program and a folder.
 */
#include "platform/system/FileVersion.h"

#include "scratch_home.h"

using namespace platform;

class FileVersionTest : public ScratchHomeTest {};

TEST_F(FileVersionTest, ReadsTheStampedVersion) {
  EXPECT_EQ(GetFileVersion(ZOLTA_CHILD_PROBE), ZOLTA_TEST_VERSION);
  const std::string stripped = root_ + "/stripped";
  std::system(("cp '" ZOLTA_CHILD_PROBE "' '" + stripped + "' && strip '" + stripped + "'").c_str());
  EXPECT_EQ(GetFileVersion(stripped), ZOLTA_TEST_VERSION) << "the note survives strip";
}

TEST_F(FileVersionTest, GivesZerosForFilesWithoutTheNote) {
  const std::string probe = ReadWholeFile(ZOLTA_CHILD_PROBE);
  ASSERT_GT(probe.size(), 1000u);
  WriteWholeFile(root_ + "/text", "just some text\n");
  WriteWholeFile(root_ + "/truncated", probe.substr(0, probe.size() / 2));
  WriteWholeFile(root_ + "/header-only", probe.substr(0, 64));
  std::string badOffset = probe;
  for (int i = 0; i < 8; ++i) badOffset[0x28 + i] = char(0xFF);  // e_shoff far past the end
  WriteWholeFile(root_ + "/bad-offset", badOffset);
  std::string renamed = probe;
  auto at = renamed.find(".note.zolta.version");
  ASSERT_NE(at, std::string::npos);
  renamed[at + 6] = 'X';  // the same bytes under another section name
  WriteWholeFile(root_ + "/renamed", renamed);

  for (const char* name : {"text", "truncated", "header-only", "bad-offset", "renamed", "missing"})
    EXPECT_EQ(GetFileVersion(root_ + "/" + name), "0.0.0.0") << name;
  // /bin/true is a working executable without this note, so zeros here mean no note was found, not
  // that the file could not be read.
  EXPECT_EQ(GetFileVersion("/bin/true"), "0.0.0.0");
  EXPECT_EQ(GetFileVersion(root_), "0.0.0.0") << "a folder";
}
