#include "platform/system/NamedObjects.h"
#include "platform/system/Paths.h"

#include "scratch_home.h"

#include <sys/wait.h>

#include <cstring>

using namespace platform;

class SharedBlockTest : public ScratchHomeTest {};

TEST_F(SharedBlockTest, ProcessesShareOnePrivateBlock) {
  SharedBlock block("Zolta Hand Over", 4096);
  ASSERT_NE(block.Data(), nullptr);
  EXPECT_EQ(block.Size(), 4096u);
  std::memset(block.Data(), 0, block.Size());
  struct stat st {};
  ASSERT_EQ(stat(NamedObjectPath("block", "Zolta Hand Over").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 4096);

  pid_t child = fork();
  if (child == 0) {
    SharedBlock other("Zolta Hand Over", 4096);
    if (!other.Data()) _exit(1);
    std::strcpy(static_cast<char*>(other.Data()) + 100, "from the second start");
    _exit(0);
  }
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_STREQ(static_cast<char*>(block.Data()) + 100, "from the second start");

  SharedBlock smaller("Zolta Hand Over", 16);  // an opener of a smaller view sees the same bytes
  ASSERT_NE(smaller.Data(), nullptr);
  static_cast<char*>(smaller.Data())[0] = 'x';
  EXPECT_EQ(static_cast<char*>(block.Data())[0], 'x');
}

TEST_F(SharedBlockTest, FailsWithoutAUsableFile) {
  EXPECT_EQ(SharedBlock("empty", 0).Data(), nullptr);
  ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), NamedObjectPath("block", "linked").c_str()), 0);
  EXPECT_EQ(SharedBlock("linked", 64).Data(), nullptr) << "never through a link";
  EXPECT_FALSE(FileExists(root_ + "/elsewhere"));
}
