/*
 * Exercises NamedMutex, a named lock whose file lives under the runtime folder that
 * NamedObjectPath builds. The first opener holds it, and later openers see AlreadyExists until the
 * holder closes, releases or dies. Names keep their case, unsafe characters are escaped and long
 * names are shortened. An unusable runtime folder reports neither held nor existing, and
 * NamedMutexHeld only looks. An optional second constructor argument bounds how long an opener
 * waits for the holder.
 */
#include "platform/system/NamedObjects.h"

#include "platform/system/Paths.h"
#include "scratch_home.h"

#include <signal.h>
#include <sys/wait.h>

using namespace platform;

class NamedMutexTest : public ScratchHomeTest {};

TEST_F(NamedMutexTest, FirstHolderWinsUntilItCloses) {
  auto first = std::make_unique<NamedMutex>("Zolta Single Instance");
  EXPECT_TRUE(first->Held());
  EXPECT_FALSE(first->AlreadyExists());
  {
    NamedMutex second("Zolta Single Instance");
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.AlreadyExists());
    NamedMutex other("zolta single instance");  // names keep their case
    EXPECT_TRUE(other.Held());
  }
  first.reset();
  NamedMutex third("Zolta Single Instance");
  EXPECT_TRUE(third.Held());
  third.Release();
  EXPECT_FALSE(third.Held());
  EXPECT_TRUE(NamedMutex("Zolta Single Instance").Held());
}

TEST_F(NamedMutexTest, ADeadHolderReleasesIt) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  // The child takes the mutex, reports over the pipe, then blocks in pause, so only the signal
  // below ends it, with no destructor run.
  if (child == 0) {
    NamedMutex m("crash/test\\name");
    char c = m.Held() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(NamedMutex("crash/test\\name").AlreadyExists());
  // SIGKILL runs no cleanup in the child, so the true result below shows the lock goes away with
  // the dead process rather than with an explicit release.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(NamedMutex("crash/test\\name").Held());
}

TEST_F(NamedMutexTest, FileNamesAreSafeAndDistinct) {
  const std::string dir = root_ + "/runtime/";
  EXPECT_EQ(NamedObjectPath("mutex", "Zolta"), dir + "mutex-Zolta");
  EXPECT_EQ(NamedObjectPath("window", "../x"), dir + "window-..%2Fx");
  EXPECT_NE(NamedObjectPath("mutex", "a/b"), NamedObjectPath("mutex", "a%2Fb"));
  std::string longName(300, 'n');
  std::string path = NamedObjectPath("window", longName);
  // A 300-character name still yields a short file name, and the next check shows two long names
  // differing only at the end stay distinct.
  EXPECT_LT(path.size(), dir.size() + 80);
  EXPECT_NE(path, NamedObjectPath("window", longName + "m"));
}

TEST_F(NamedMutexTest, UnusableRuntimeFolderIsNotAnotherHolder) {
  setenv("XDG_RUNTIME_DIR", (root_ + "/not-a-folder").c_str(), 1);
  WriteWholeFile(root_ + "/not-a-folder", "x");
  NamedMutex m("Zolta");
  EXPECT_FALSE(m.Held());
  EXPECT_FALSE(m.AlreadyExists());
}

TEST_F(NamedMutexTest, AWaitingOpenerGetsItWhenTheHolderLetsGoAndALookMakesNoFile) {
  EXPECT_FALSE(NamedMutexHeld("Looked At"));
  EXPECT_FALSE(FileExists(NamedObjectPath("mutex", "Looked At"))) << "looking makes no file";
  auto holder = std::make_unique<NamedMutex>("Looked At");
  ASSERT_TRUE(holder->Held());
  EXPECT_TRUE(NamedMutexHeld("Looked At"));
  EXPECT_TRUE(holder->Held()) << "looking does not take it";
  EXPECT_FALSE(NamedMutex("Looked At", 50).Held()) << "a bounded wait ends";
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.reset();
  });
  // The thread frees the holder after about 200 ms, well inside this 30000 bound, so the waiter
  // ends up holding the lock as a fresh holder, not as a second opener.
  NamedMutex waiter("Looked At", 30000);
  release.join();
  EXPECT_TRUE(waiter.Held());
  EXPECT_FALSE(waiter.AlreadyExists());
}
