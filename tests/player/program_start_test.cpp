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
    p->setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty()) p->setWorkingDirectory(workDir);
    p->start();
    p->waitForStarted(kStartMs);
    started.push_back(p);
    return p;
  }
  // Until the running player serves its hand-over window and its list is loaded; a start
  // is bounded for a machine loaded at twice its cores.
  static ::testing::AssertionResult WaitServing(QProcess* p) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kStartMs && p->state() != QProcess::NotRunning) {
      if (platform::WindowExists(kHandOverTitle, 100) &&
          platform::SendWindowMessage(kHandOverTitle, "", nullptr, 1000))
        return ::testing::AssertionSuccess();
      QThread::msleep(50);
    }
    return ::testing::AssertionFailure() << "the player did not start; it printed:\n"
                                         << p->readAll().toStdString();
  }
  // Until p ends by itself (bounded as a start is), with what it printed when it does not.
  static ::testing::AssertionResult Ends(QProcess* p) {
    if (p->waitForFinished(kStartMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the start did not end; it printed:\n"
                                         << p->readAll().toStdString();
  }
  // Until a song of this path is stored (bounded).
  static bool Stored(const QString& path) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kStartMs) {
      for (const auto& s : ListSongs(soAddTimeAsc))
        if (s->s_path == path) return true;
      QThread::msleep(50);
    }
    return false;
  }

  static constexpr int kStartMs = 60000;
  QString workDir;
  QTemporaryDir dir;
  QProcessEnvironment env;
  std::vector<QProcess*> started;
};

TEST_F(ProgramStart, FirstStartMakesTheStoreAndASecondStartEndsAtOnce) {
  QProcess* first = Start();
  ASSERT_TRUE(WaitServing(first));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(DatabasePath())));

  QProcess* second = Start();
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramStart, EndingSignalsCloseAsTheTrayExitDoesAndSaveTheSettings) {
  // SIGHUP comes when the terminal that started the player is closed.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ASSERT_TRUE(InitDatabase());
    TTSC* c = LoadConfig();
    c->skin_name = "";
    SaveConfig(c);
    QProcess* first = Start();
    ASSERT_TRUE(WaitServing(first));
    ::kill(pid_t(first->processId()), sig);
    ASSERT_TRUE(Ends(first));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    // An empty background was made the first at start and saved at close.
    EXPECT_EQ(LoadConfig()->skin_name, "1");
  }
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
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second->exitCode(), 0);
  const QString joined = song.split(' ', Qt::SkipEmptyParts).join(' ');
  EXPECT_TRUE(Stored(joined)) << joined.toStdString();

  // A path typed in a terminal elsewhere is stored whole.
  QDir(Sub("home")).mkpath("Music");
  QFile typed(Sub("home/Music/typed.mp3"));
  ASSERT_TRUE(typed.open(QIODevice::WriteOnly));
  typed.close();
  workDir = Sub("home/Music");
  QProcess* relative = Start({"typed.mp3"});
  ASSERT_TRUE(Ends(relative));
  EXPECT_TRUE(Stored(Sub("home/Music/typed.mp3")));
}

TEST_F(ProgramStart, AStartDuringTheFirstStartWaitsForItsWindow) {
  QFile f(Sub("home/early.mp3"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QProcess* first = Start();
  QElapsedTimer t;
  t.start();
  while (!platform::NamedMutexHeld(kInstanceMutexName) && t.elapsed() < kStartMs)
    QThread::msleep(5);
  QProcess* second = Start({Sub("home/early.mp3")});  // while the first is still starting
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(Stored(Sub("home/early.mp3")));
  EXPECT_EQ(first->state(), QProcess::Running) << first->readAll().toStdString();
}

TEST_F(ProgramStart, WithoutADisplayAFirstStartSaysSoAndASecondStillHandsOver) {
  QProcessEnvironment desktop = env;
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("WAYLAND_DISPLAY");
  // No DISPLAY at all, and one where no X server listens.
  for (const char* display : {"", ":97"}) {
    SCOPED_TRACE(display);
    ASSERT_FALSE(QFile::exists("/tmp/.X11-unix/X97"));
    if (*display)
      env.insert("DISPLAY", display);
    else
      env.remove("DISPLAY");
    QProcess* alone = Start();
    ASSERT_TRUE(Ends(alone));
    EXPECT_EQ(alone->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(alone->exitCode(), 0);
    const QString said = QString::fromLocal8Bit(alone->readAll()).trimmed();
    EXPECT_TRUE(said.contains("display")) << said.toStdString();
    EXPECT_FALSE(said.contains('\n')) << said.toStdString();
    EXPECT_TRUE(
        QDir(Sub("runtime")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "no lock or block is left";
  }

  const QProcessEnvironment headless = env;
  env = desktop;
  QProcess* first = Start();
  ASSERT_TRUE(WaitServing(first));
  env = headless;
  QFile f(Sub("home/headless.mp3"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QProcess* second = Start({Sub("home/headless.mp3")});
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(Stored(Sub("home/headless.mp3")));
}

TEST_F(ProgramStart, DataFolderThatCannotBeMadeEndsQuietlyWithoutALock) {
  QFile blocker(Sub("data") + "/blocker");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  env.insert("XDG_DATA_HOME", Sub("data") + "/blocker/below");
  QProcess* p = Start();
  ASSERT_TRUE(Ends(p));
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
  const QString here = QDir::currentPath();
  const struct {
    QStringList args;
    QString file;
  } files[] = {
      {{"Zolta", "song.mp3"}, here + "/song.mp3"},
      {{"Zolta", "./a", "b.mp3"}, here + "/a b.mp3"},
      {{"Zolta", "../up.mp3"}, QDir::cleanPath(here + "/../up.mp3")},
      {{"Zolta", "/abs/x.mp3"}, "/abs/x.mp3"},
      {{"Zolta", "http://127.0.0.1/x.mp3"}, "http://127.0.0.1/x.mp3"},
      {{"Zolta", "file:///m/y.mp3"}, "file:///m/y.mp3"},
      {{"Zolta"}, ""},
  };
  for (const auto& c : files) EXPECT_EQ(CommandLineFile(c.args), c.file) << c.args.join(' ').toStdString();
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
