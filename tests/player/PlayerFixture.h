// The main window in-process: every test gets its own home and XDG folders (so the store,
// registry and named objects are its own), no online hosts unless it sets them, and a scene
// clock that runs fast and on its own while animations wait.
#pragma once
#include "online/common.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/controls/TvxListBox.h"
#include "player/quavelMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    for (const char* sub : {"home", "data", "config", "cache", "runtime"})
      QDir(home.path()).mkpath(sub);
    QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", Path("home").toUtf8());
    qputenv("XDG_DATA_HOME", Path("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
    qputenv("XDG_CACHE_HOME", Path("cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", Path("runtime").toUtf8());
    TOnlineSettings none;
    SetOnlineSettings(none);
    ASSERT_TRUE(InitDatabase());
  }
  void TearDown() override {
    window.reset();
    QCoreApplication::processEvents();
  }

  QString Path(const QString& sub) const { return home.path() + "/" + sub; }

  // Makes the window as the program does (FormCreate runs in it) with the clock running fast.
  TunitMain& Open(const QStringList& args = {QStringLiteral("Zolta")}) {
    window = std::make_unique<TunitMain>(args);
    FastClock(*window);
    return *window;
  }

  // Animations and waits run on a hand clock that a timer moves a frame at a time.
  static void FastClock(TunitMain& w) {
    w.Scene()->Clock().SetManual(true);
    auto* t = new QTimer(w.Scene());
    t->setInterval(1);
    QObject::connect(t, &QTimer::timeout, w.Scene(), [s = w.Scene()] {
      if (s->RunningAnimations() > 0) s->Clock().Advance(1.0 / 60);
    });
    t->start();
  }

  // Runs the event loop (and so the clock) for about this many seconds of scene time.
  void Run(double seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
      window->Scene()->Clock().Advance(1.0 / 60);
      QCoreApplication::processEvents();
    }
  }
  // Runs the event loop until pred holds or ms of real time passed.
  template <class P>
  bool WaitFor(P pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
      if (t.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  // The centre of a scene object in scene coordinates (for Click and Pointer calls), once
  // the layout the scene has pending is done, as it is before anything shows.
  static QPointF At(TvxVisualObject* o) {
    if (TdxScene* scene = o->Scene()) scene->UpdateScene();
    return o->LocalToAbsolute(o->LocalRect().center()) + QPointF(15, 7.5);
  }
  void Click(TvxVisualObject* o) { window->Scene()->Click(At(o)); }

  // A picture of the window, kept in the build folder for people to look at.
  QImage Shot(const QString& name) {
    QImage img = window->Scene()->RenderToImage();
    QDir().mkpath(ZOLTA_PLAYER_SHOTS_DIR);
    img.save(QString(ZOLTA_PLAYER_SHOTS_DIR "/%1.png").arg(name));
    return img;
  }

  QTemporaryDir home;
  std::unique_ptr<TunitMain> window;
};
