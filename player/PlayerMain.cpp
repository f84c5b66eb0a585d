// The player program: shared block, library database, single instance, the main window and
// its message loop. Every path ends with exit code 0.
#include "platform/system/Display.h"
#include "platform/system/NamedObjects.h"
#include "player/ShareMemory.h"
#include "player/quavelMain.h"
#include "store/UnitStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
int gSignalPipe[2] = {-1, -1};

void OnTermSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = write(gSignalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP (the terminal closed) close the window as the tray menu's exit
// does, so settings are saved.
void InstallTermHandlers(QObject* owner) {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
    char buf[16];
    while (read(gSignalPipe[0], buf, sizeof buf) > 0) {
    }
    if (unitMain) unitMain->N4Click(nullptr);
  });
  struct sigaction sa {};
  sa.sa_handler = OnTermSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

// A second start needs no window: it hands its file over. A first start cannot show its
// window; it says so and ends, holding nothing.
int StartWithoutDisplay(int argc, char** argv, const QStringList& args) {
  if (platform::NamedMutexHeld(kInstanceMutexName)) {
    QCoreApplication app(argc, argv);
    OpenSharedBlock();
    const bool first = CheckSingleInstance(args);
    ReleaseInstanceMutex();
    CloseSharedBlock();
    if (!first) return 0;
  }
  std::fprintf(stderr, "Zolta: no display to show the window on\n");
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // The arguments as given, before the application takes its own options out of argv.
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (!platform::DisplayAvailable()) return StartWithoutDisplay(argc, argv, args);
  OpenSharedBlock();
  int code = 0;
  {
    QApplication app(argc, argv);
    // Qt's own dialogs speak the window's language.
    QTranslator qtChinese;
    if (qtChinese.load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&qtChinese);
    bool ready = false;
    try {
      ready = InitDatabase();
    } catch (...) {
      ready = false;  // a store that cannot be prepared ends the start quietly
    }
    if (ready && CheckSingleInstance(args)) {
      QApplication::setApplicationDisplayName(QStringLiteral("Zolta5"));
      QApplication::setQuitOnLastWindowClosed(false);
      InstallTermHandlers(&app);
      QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
        if (unitMain) unitMain->N4Click(nullptr);
      });
      {
        TunitMain window(args);
        window.show();
        app.exec();
      }
      ReleaseInstanceMutex();
    }
  }
  CloseSharedBlock();
  return code;
}
