/*
 * SharedBlock maps a named block of memory backed by a file at NamedObjectPath("block", name). One
 * process creates the block, and a forked child that opens the same name writes bytes the parent
 * then reads in its own mapping. The tests also pin the file's rules: mode 0600, a length equal to
 * the requested size, space really allocated, no opening through a symbolic link, and a null
 * Data() for size zero or a file that cannot grow. Read and Write go through the file. Writes past
 * the block are refused, while reads are cut to the block's end and to the file's current length.
 */
#include "platform/system/NamedObjects.h"
#include "platform/system/Paths.h"

#include "scratch_home.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <vector>

#include <cstring>

using namespace platform;

class SharedBlockTest : public ScratchHomeTest {};

TEST_F(SharedBlockTest, ProcessesShareOnePrivateBlock) {
  SharedBlock block("Zolta Hand Over", 4096);
  ASSERT_NE(block.Data(), nullptr);
  EXPECT_EQ(block.Size(), 4096u);
  std::memset(block.Data(), 0, block.Size());
  struct stat st {};
  // The mode is masked with 0777, so only the permission bits are compared, not the file-type
  // bits.
  ASSERT_EQ(stat(NamedObjectPath("block", "Zolta Hand Over").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 4096);

  // The child opens the block by name alone, as a second program would. It ends with _exit so it
  // runs none of the parent's atexit or gtest cleanup.
  pid_t child = fork();
  if (child == 0) {
    SharedBlock other("Zolta Hand Over", 4096);
    if (!other.Data()) _exit(1);
    // The parent reads offset 100 only after the child has exited, so the string can only reach it
    // through the shared file mapping.
    std::strcpy(static_cast<char*>(other.Data()) + 100, "from the second start");
    _exit(0);
  }
  int status = 0;
  // Polling with WNOHANG inside WaitFor turns a hung child into a failed assertion instead of a
  // blocked test.
  ASSERT_TRUE(WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_STREQ(static_cast<char*>(block.Data()) + 100, "from the second start");

  SharedBlock smaller("Zolta Hand Over", 16);  // an opener of a smaller view sees the same bytes
  ASSERT_NE(smaller.Data(), nullptr);
  static_cast<char*>(smaller.Data())[0] = 'x';
  EXPECT_EQ(static_cast<char*>(block.Data())[0], 'x');
}

TEST_F(SharedBlockTest, FailsWithoutAUsableFile) {
  // A requested size of zero gives no block.
  EXPECT_EQ(SharedBlock("empty", 0).Data(), nullptr);
  // The link points at a file that does not exist yet. The FileExists check afterwards shows that
  // the failed open did not create the target through the link.
  ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), NamedObjectPath("block", "linked").c_str()), 0);
  EXPECT_EQ(SharedBlock("linked", 64).Data(), nullptr) << "never through a link";
  EXPECT_FALSE(FileExists(root_ + "/elsewhere"));
}

TEST_F(SharedBlockTest, ItsSpaceIsReservedAndAFileThatCannotHoldItGivesNoBlock) {
  {
    SharedBlock block("reserved", 128 * 1024);
    ASSERT_NE(block.Data(), nullptr);
    struct stat st {};
    ASSERT_EQ(stat(NamedObjectPath("block", "reserved").c_str(), &st), 0);
    // st_blocks counts 512-byte units, so 128 KiB needs at least 256 of them, which a file only
    // extended to that length would not own.
    EXPECT_GE(std::size_t(st.st_blocks) * 512, 128u * 1024) << "not a sparse file";
  }
  // A file system without room, as a full runtime folder: no block, and no fault.
  pid_t child = fork();
  if (child == 0) {
    // With RLIMIT_FSIZE at 64 KiB, growing the file to 128 KiB fails. Ignoring SIGXFSZ makes that
    // an EFBIG error instead of a signal that ends the process, so exit code 0 means SharedBlock
    // returned a null Data().
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    SharedBlock block("no room", 128 * 1024);
    _exit(block.Data() == nullptr ? 0 : 1);
  }
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }));
  // Tells a child that ended by signal apart from one that returned the wrong result.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SharedBlockTest, ReadsAndWritesGoThroughTheFileAndACutFileGivesLess) {
  SharedBlock block("through the file", 4096);
  ASSERT_NE(block.Data(), nullptr);
  // The length 10 includes the NUL after the nine characters, so the mapping reads back as a C
  // string.
  EXPECT_TRUE(block.Write(100, "hand over", 10));
  EXPECT_STREQ(static_cast<char*>(block.Data()) + 100, "hand over") << "the mapping sees it";
  char buf[16] = {};
  EXPECT_EQ(block.Read(100, buf, 10), 10u);
  EXPECT_STREQ(buf, "hand over");
  // 4090 + 9 = 4099 passes the 4096-byte end, so the whole write is refused rather than cut.
  EXPECT_FALSE(block.Write(4090, "too long", 9)) << "never past the block";
  // Reads are cut instead: from 4090 only 4096 - 4090 = 6 bytes remain, so 6 of the 16 asked come
  // back.
  EXPECT_EQ(block.Read(4090, buf, 16), 6u);
  // Another process of the user cuts the file short.
  ASSERT_EQ(truncate(NamedObjectPath("block", "through the file").c_str(), 50), 0);
  std::vector<char> all(4096, 'z');
  // Read follows the file's current length, not the block's: 50 of the 4096 bytes asked.
  EXPECT_EQ(block.Read(0, all.data(), all.size()), 50u);
}
