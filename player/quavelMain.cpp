// Life of the main window: the form is built, FormCreate starts everything in its order, the
// stored settings are applied, the window closes saving them, hides to the tray and comes back.
#include "player/quavelMain.h"

#include "online/CheckVersion.h"
#include "online/common.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxTrackBar.h"
#include "platform/system/NamedObjects.h"
#include "platform/system/Paths.h"
#include "platform/system/TextUtil.h"
#include "platform/system/ThreadHelper.h"
#include "player/TInfoToData.h"
#include "player/ShareMemory.h"
#include "player/UnitPlayList.h"
#include "player/WinVerUtils.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

TunitMain* unitMain = nullptr;

Q_LOGGING_CATEGORY(lcPlayer, "zolta.player", QtCriticalMsg)

TunitMain::TunitMain(const QStringList& args, QWidget* parent)
    : QWidget(parent), FArgs(args), Random(std::random_device{}()) {
  unitMain = this;
  FTaskbarOn = GetWindowsVersionName() == QLatin1String("Windows 7");
  setWindowTitle(QStringLiteral("Zolta5"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(550, 330);
  dlgOpen1Execute = nullptr;
  // Served from the start, so a second start during start-up hands over too; what comes
  // before the list is loaded waits in FHandOvers.
  FHandOver = std::make_unique<platform::WindowChannel>(
      kHandOverTitle, [this](const std::string& message) -> std::string {
        if (!IsHandOverMessage(message)) return {};
        // Read while the sender waits; it ends as soon as the reply comes.
        FHandOvers << ReadSharedHandOverText();
        if (FFormCreated) QTimer::singleShot(0, this, [this] { OpenHandOvers(); });
        return {};
      });
  CreateForm();
  mainBs->installEventFilter(this);  // for the first paint
  CreateComponents();
  {
    // The start may wait for a locked store; once the window is up, its calls must not.
    const platform::TBusyTimeoutScope startUp(platform::TSQLiteDatabase::BusyTimeoutMs);
    FormCreate(nullptr);
  }
  platform::TSQLiteDatabase::SetThreadBusyTimeoutMs(kWindowStoreWaitMs);
  FFormCreated = true;
  if (!FHandOvers.isEmpty()) QTimer::singleShot(0, this, [this] { OpenHandOvers(); });
}

void TunitMain::OpenHandOvers() {
  while (!FHandOvers.isEmpty()) {
    const QString text = FHandOvers.takeFirst();
    platform::RunGuarded([&] { HandOverReceived(text); });
  }
}

TunitMain::~TunitMain() {
  FArtFirst.reset();
  FArtAhead.reset();
  FHandOver.reset();
  if (PlayerEngine) {
    PlayerEngine->OnAudioEvent() = nullptr;
    PlayerEngine->OnAudioFinish() = nullptr;
    PlayerEngine->OnAudioFail() = nullptr;
    PlayerEngine->OnAudioProcess() = nullptr;
    PlayerEngine->SetTickedByFrames(false);
  }
  if (mainBs) {
    mainBs->Clock().SetOnRunning(nullptr);
    mainBs->Clock().SetOnFrame(nullptr);
  }
  delete TrayIcon1;
  TrayIcon1 = nullptr;
  // The scene's tree goes before the style holder it is drawn with.
  delete mainBs;
  mainBs = nullptr;
  if (unitMain == this) unitMain = nullptr;
}

void TunitMain::CreateComponents() {
  Timer1 = new QTimer(this);
  Timer1->setInterval(300000);
  connect(Timer1, &QTimer::timeout, this, [this] { platform::RunGuarded([&] { Timer1Timer(nullptr); }); });
  Timer1->start();

  pm1 = new QMenu(this);
  N4 = pm1->addAction(QStringLiteral("退出"));
  connect(N4, &QAction::triggered, this, [this] { platform::RunGuarded([&] { N4Click(nullptr); }); });

  QIcon icon;
  for (const TvxLazyImage& size : FIconArt) icon.addPixmap(QPixmap::fromImage(size.Image()));
  setWindowIcon(icon);
  TrayIcon1 = new QSystemTrayIcon(icon);
  TrayIcon1->setToolTip(QStringLiteral("Zolta 5"));
  TrayIcon1->setContextMenu(pm1);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    platform::RunGuarded([&] {
      if (r == QSystemTrayIcon::DoubleClick) {
        TrayIcon1DblClick(nullptr);
      } else if (r == QSystemTrayIcon::Trigger && !isVisible()) {
        // Trays hosted over D-Bus report single activations only.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (bus && bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")))
          TrayIcon1DblClick(nullptr);
      }
    });
  });
  TrayIcon1->show();
}

namespace {

QString WhatOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("unknown exception");
  }
}

}  // namespace

bool TunitMain::StartStep(const char* name, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (...) {
    const std::exception_ptr e = std::current_exception();
    qCWarning(lcPlayer) << "start step" << name << "failed:" << WhatOf(e);
    AppException(nullptr, e);
    return false;
  }
}

// A failed step stops only the steps that need what it makes: the list and everything after
// it work on stand-in settings when the stored ones cannot be read; the volume, the open
// dialog's file types and the command-line file need the audio engine. The file types, the
// settings and the engine need nothing of the list or of one another.
void TunitMain::FormCreate(TvxObject*) {
  StartStep("reports", [&] {
    playAgainPending = false;
    _ptam.reset();
    platform::SetApplicationExceptionHandler([](std::exception_ptr e) {
      if (unitMain) unitMain->AppException(nullptr, e);
    });
    new TSendTJMessage();
    infoList.clear();
  });
  StartStep("taskbar", [&] {
    if (!TaskbarOn()) return;
    FTaskBarList = std::make_unique<platform::TRecordingTaskbarList>();
    FTaskBarList->HrInit();
    PSTATUS = PlayButtonState::Play;
    IFLAG = true;
    auto load = [](const char* name) {
      return QIcon(QPixmap::fromImage(ArtImage(QString::fromUtf8(name), QSize(16, 16))));
    };
    circleIcon = load("m_rnd");
    startIcon = load("m_play");
    stopIcon = load("m_pause");
    nextIcon = load("m_next");
  });
  StartStep("open report", [&] { new TSendTjMsg(QStringLiteral("open"), QString()); });
  StartStep("file types", [&] { RegisterFileTypes(); });
  StartStep("settings", [&] { ApplyConfig(); });
  if (!FConfigLoaded) {
    // Settings that could not be read: the handlers work on the defaults of a new store,
    // which are never written over the stored row.
    static TTSC fallback;
    fallback = TTSC{};
    fallback.con_volv = 100;
    fallback.skin_name = QStringLiteral("1");
    fallback.sort = soAddTimeAsc;
    fallback.circle = Stored(PlayMode::SingleLoop);
    CurConfig = &fallback;
  }
  // Step 9, centring, happens when the window is first shown.
  StartStep("list", [&] { LoadSongList(*musicListBox); });
  if (CurConfig->now_psi < 0 || CurConfig->now_psi >= RowCount()) CurConfig->now_psi = 0;
  const bool engine = StartStep("audio engine", [&] {
    // The stream lock is a process-wide mutex that needs no set-up.
    delete PlayerEngine;  // only a test makes a second window in one process
    PlayerEngine = nullptr;
    PlayerEngine = new TAudioEngine(uint32_t(Handle()),
                                    QString::fromStdString(platform::ProgramDir()));
    PlayerEngine->OnAudioEvent() = [this](int32_t s) { AudioEvent(s); };
    PlayerEngine->OnAudioFinish() = [this](int32_t s) { AudioFinish(s); };
    PlayerEngine->OnAudioFail() = [this](int32_t s, int32_t e) { AudioFail(s, e); };
    PlayerEngine->OnAudioProcess() = [this](int32_t s, float m, float c, TFFTData f,
                                            TWaveData w) { AudioProcess(s, m, c, f, w); };
    TickEngineWithFrames();
  });
  if (!engine) return;
  StartStep("volume", [&] {
    // A stored volume outside 0..100 is taken to its nearest end, and stored so at close.
    CurConfig->con_volv = std::clamp(CurConfig->con_volv, 0, 100);
    PlayerEngine->SetVolume(StoredVolume());
    soundTrackBar->SetValue(100 - PlayerEngine->Volume() * 100);
  });
  StartStep("open dialog filter", [&] { dlgOpen1Filter = PlayerEngine->Exts(); });
  StartStep("command-line file", [&] {
    const QString file = CommandLineFile(FArgs);
    if (!file.isEmpty()) OpenCommandLineFile(file);
  });
}

void TunitMain::ApplyConfig() {
  FConfigLoaded = false;
  CurConfig = LoadConfig();
  FConfigLoaded = true;
  const std::pair<TvxBitmapButton*, TPicture> pictures[] = {
      {btnSuggest, TPicture::Suggest},  {btnAdd, TPicture::Add},
      {btnClose, TPicture::MenuClose},  {btnSet, TPicture::MenuSettings},
      {btnPlay, TPicture::Play},        {btnNext, TPicture::Next},
      {btnSound, TPicture::Volume},     {btnReturn, TPicture::Back},
      {btnOrder, TPicture::ListLoop},   {btnRandom, TPicture::Random},
      {btnSingle, TPicture::SingleLoop}, {btnLocalSearch, TPicture::Search}};
  for (const auto& [button, picture] : pictures) button->SetBitmap(Picture(picture));
  if (const std::optional<PlayMode> mode = PlayModeOf(CurConfig->circle)) {
    switch (*mode) {
      case PlayMode::ListLoop:
        btnCircle->SetHint(QStringLiteral("列表循环"));
        btnCircle->SetBitmap(Picture(TPicture::ListLoop));
        break;
      case PlayMode::Random:
        btnCircle->SetHint(QStringLiteral("随机播放"));
        btnCircle->SetBitmap(Picture(TPicture::Random));
        break;
      case PlayMode::SingleLoop:
        btnCircle->SetHint(QStringLiteral("单曲循环"));
        btnCircle->SetBitmap(Picture(TPicture::SingleLoop));
        break;
    }
  }
  if (CurConfig->skin_name.isEmpty()) CurConfig->skin_name = QStringLiteral("1");
  bool ok = false;
  const int skin = CurConfig->skin_name.toInt(&ok);
  if (ok && skin >= 1 && skin <= 8) {
    const QImage& picture = DBImage[size_t(skin - 1)]->Bitmap();
    RectangleRoot->Fill().SetBitmap(picture, vgWrapTileStretch);
    RectangleSet->Fill().SetBitmap(picture, vgWrapTileOriginal);
  }
  soundTrackBar->SetVisible(false);
}

void TunitMain::FormActivate(TvxObject*) {
  if (TaskbarOn()) initTaskbar();
}

void TunitMain::FormClose(TvxObject*) {
  const auto save = [this]() -> std::exception_ptr {
    if (!FConfigLoaded || !CurConfig) return nullptr;
    try {
      SaveConfig(CurConfig);
      return nullptr;
    } catch (...) {
      return std::current_exception();
    }
  };
  // The settings first, then the window goes; a store another program holds is waited for
  // only once nothing is shown any more.
  std::exception_ptr failure = save();
  hide();
  if (TrayIcon1) TrayIcon1->hide();
  if (IsBusyFailure(failure)) {
    const platform::TBusyTimeoutScope wait(platform::TSQLiteDatabase::BusyTimeoutMs);
    failure = save();
  }
  WaitForCloseStat();
  // A clear asked for is done before the process ends.
  if (FLedger) FLedger->WaitClears(platform::TSQLiteDatabase::BusyTimeoutMs);
  // The stream lock lives to the end of the process, so an open still running can leave it.
  if (failure) std::rethrow_exception(failure);
}

void TunitMain::WaitForCloseStat() {
  // Events go on meanwhile (a second close request is ignored by closeEvent); the client's
  // own time limit ends the exchange, the timer only guards it.
  QEventLoop loop;
  const QPointer<QEventLoop> wake(&loop);
  platform::RunOnWorker([] { PostCloseStat(); }, [wake] {
    if (wake) wake->quit();
  });
  QTimer::singleShot(OnlineSettings().TimeoutMs + kCloseStatGuardMs, &loop, &QEventLoop::quit);
  loop.exec();
}

bool TunitMain::IsBusyFailure(const std::exception_ptr& e) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const platform::ESQLiteException& x) {
    return x.Busy();
  } catch (...) {
  }
  return false;
}

void TunitMain::AppException(TvxObject*, std::exception_ptr) {}

void TunitMain::Timer1Timer(TvxObject*) {
  const QString url = ReleaseCheckUrl();
  if (!url.isEmpty()) new TCheckVersion(url);
}

void TunitMain::btnCloseClick(TvxObject*) {
  ClickStat(QStringLiteral("btnClose"));
  if (TrayAvailable())
    hide();
  else
    showMinimized();  // without a tray a hidden window could not come back
}

void TunitMain::TrayIcon1DblClick(TvxObject*) {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  IFLAG = true;
  if (TaskbarOn()) initTaskbar();
}

void TunitMain::N4Click(TvxObject*) { close(); }

void TunitMain::HandOverReceived(const QString& text) {
  if (!text.isEmpty()) OpenCommandLineFile(text);
}

void TunitMain::closeEvent(QCloseEvent* e) {
  if (FClosing) {
    // A close asked for while FormClose runs (a second SIGTERM) is ignored.
    e->ignore();
    return;
  }
  if (FClosed) {
    e->accept();
    return;
  }
  FClosing = true;
  platform::RunGuarded([&] { FormClose(nullptr); });
  FClosing = false;
  FClosed = true;
  if (mainBs) mainBs->SetTerminating();
  if (TrayIcon1) TrayIcon1->hide();
  e->accept();
  QWidget::closeEvent(e);
  if (unitMain == this) QCoreApplication::quit();
}

bool TunitMain::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Show:
      if (!FCentred) {
        FCentred = true;
        CentreOnScreen();
      }
      break;
    case QEvent::WindowActivate:
      platform::RunGuarded([&] { FormActivate(nullptr); });
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

bool TunitMain::eventFilter(QObject* o, QEvent* e) {
  if (o == mainBs && e->type() == QEvent::Paint) {
    // What the first frame does not show is drawn once it is on the screen.
    mainBs->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { DrawArtAhead(); });
  }
  return QWidget::eventFilter(o, e);
}

void TunitMain::CentreOnScreen() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
}

// --- helpers shared by the topic files ---

TvxListBoxItem* TunitMain::Row(int32_t i) const {
  return musicListBox ? musicListBox->ListItems(i) : nullptr;
}


void TunitMain::ClickStat(const QString& name) { new TSendTjMsg(QStringLiteral("click"), name); }

TSongId TunitMain::HighestSongId() {
  // While a clear runs the table still holds what the list no longer shows.
  if (FClearsHeld.empty()) {
    try {
      return GetMaxSongId();
    } catch (const platform::ESQLiteException& e) {
      if (!e.Busy()) throw;
    }
  }
  TSongId highest = 0;
  for (int32_t i = 0, n = RowCount(); i < n; ++i)
    if (const TPlaySong* song = Song(i); song && song->id > highest) highest = song->id;
  return highest;
}


uintptr_t TunitMain::Handle() const { return uintptr_t(winId()); }

float TunitMain::StoredVolume() {
  if (!CurConfig) return 1.0f;
  return float(std::clamp(CurConfig->con_volv, 0, 100)) / 100.0f;
}

bool TunitMain::TrayAvailable() const {
  return TrayIcon1 && QSystemTrayIcon::isSystemTrayAvailable();
}
