// The real program: first start, a second start while it runs, the hand-over of a file,
// closing by SIGTERM with the settings saved, and a data folder that cannot be made.
#include "platform/system/NamedObjects.h"
#include "player/ShareMemory.h"
#include "store/UnitStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

namespace {

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"home", "data", "config", "cache", "runtime"})
      QDir(dir.path()).mkpath(sub);
    QFile::setPermissions(Sub("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Sub("home"));
    env.insert("XDG_DATA_HOME", Sub("data"));
    env.insert("XDG_CONFIG_HOME", Sub("config"));
    env.insert("XDG_CACHE_HOME", Sub("cache"));
    env.insert("XDG_RUNTIME_DIR", Sub("runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    for (const char* v : {"ZOLTA_STATS_HOST", "ZOLTA_SITE_HOST", "ZOLTA_SEARCH_HOST"}) env.insert(v, "");
    // This process looks at the same store and named objects as the program.
    for (const char* k : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
      qputenv(k, env.value(k).toUtf8());
  }
  void TearDown() override {
    for (QProcess* p : started) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
      delete p;
    }
  }
  QString Sub(const QString& s) const { return dir.path() + "/" + s; }

  QProcess* Start(const QStringList& args = {}) {
    auto* p = new QProcess;
    p->setProcessEnvironment(env);
    p->setProgram(ZOLTA_BUILD_DIR "/Zolta");
    p->setArguments(args);
    p->start();
    p->waitForStarted(10000);
    started.push_back(p);
    return p;
  }
  // Until the running player serves its hand-over window (bounded).
  static bool WaitServing(QProcess* p) {
    for (int i = 0; i < 200 && p->state() != QProcess::NotRunning; ++i) {
      if (platform::WindowExists(kHandOverTitle, 100)) return true;
      QThread::msleep(50);
    }
    return false;
  }

  QTemporaryDir dir;
  QProcessEnvironment env;
  std::vector<QProcess*> started;
};

TEST_F(ProgramStart, FirstStartMakesTheStoreAndASecondStartEndsAtOnce) {
  QProcess* first = Start();
  ASSERT_TRUE(WaitServing(first));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(DatabasePath())));

  QProcess* second = Start();
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramStart, SigtermClosesAsTheTrayExitDoesAndSavesTheSettings) {
  ASSERT_TRUE(InitDatabase());
  TTSC* c = LoadConfig();
  c->skin_name = "";
  SaveConfig(c);
  QProcess* first = Start();
  ASSERT_TRUE(WaitServing(first));
  ::kill(pid_t(first->processId()), SIGTERM);
  ASSERT_TRUE(first->waitForFinished(15000));
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first->exitCode(), 0);
  // An empty background was made the first at start and saved at close.
  EXPECT_EQ(LoadConfig()->skin_name, "1");
  // The lock went with it: the next start is a first start again.
  QProcess* next = Start();
  EXPECT_TRUE(WaitServing(next));
}

TEST_F(ProgramStart, SecondStartHandsItsFileToTheRunningPlayer) {
  QProcess* first = Start();
  ASSERT_TRUE(WaitServing(first));
  const QString song = Sub("home") + "/two  blanks song.mp3";
  QFile f(song);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The shell splits the path at its blanks; the pieces are joined again.
  QProcess* second = Start(song.split(' ', Qt::SkipEmptyParts));
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);
  const QString joined = song.split(' ', Qt::SkipEmptyParts).join(' ');
  bool stored = false;
  for (int i = 0; i < 200 && !stored; ++i) {
    for (const auto& s : ListSongs(soAddTimeAsc)) stored = stored || s->s_path == joined;
    if (!stored) QThread::msleep(50);
  }
  EXPECT_TRUE(stored) << joined.toStdString();
}

TEST_F(ProgramStart, DataFolderThatCannotBeMadeEndsQuietlyWithoutALock) {
  QFile blocker(Sub("data") + "/blocker");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  env.insert("XDG_DATA_HOME", Sub("data") + "/blocker/below");
  QProcess* p = Start();
  ASSERT_TRUE(p->waitForFinished(10000));
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 0);
  platform::NamedMutex lock(kInstanceMutexName);
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(lock.AlreadyExists());
}

}  // namespace

TEST(HandOverText, IsJoinedTrimmedAndReadBoundedFromTheBlock) {
  EXPECT_EQ(JoinCommandLine({"Zolta", "/home/a", "b.mp3"}), "/home/a b.mp3");
  EXPECT_EQ(JoinCommandLine({"Zolta", "  x\t", ""}), "x");
  EXPECT_EQ(JoinCommandLine({"Zolta"}), "");
  std::vector<unsigned char> block(16, 0);
  const char16_t text[] = u"歌a";
  memcpy(block.data() + 2, text, 4);
  EXPECT_EQ(ReadHandOverText(block.data(), block.size()), QString::fromUtf16(u"歌a"));
  // A block with no zero unit after the text is read up to its end, never past it.
  std::fill(block.begin() + 2, block.end(), 'A');
  EXPECT_EQ(ReadHandOverText(block.data(), block.size()).size(), 7);
  EXPECT_TRUE(IsHandOverMessage(HandOverMessage().toStdString()));
  EXPECT_FALSE(IsHandOverMessage("xy"));
}
