/*
 * Runs one update from the command line. UpdaterMain refuses any call whose second argument does
 * not decode to a bare file name before it creates the application or the single-instance guard.
 * It then builds the form, whose constructor runs FormCreate. FormCreate picks an unused random
 * name in the user temp folder, downloads the installer there and keeps it only if it carries this
 * executable's signer; it then makes it executable, ends the players by name and hands over to
 * KillSelf. Every path posts a close, and closeEvent's closed signal quits the event loop.
 */
#include "updater/untUpdateMain.h"

#include "platform/xldownload/XLDownload.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QMessageBox>
#include <QMetaObject>
#include <QRandomGenerator>

#include <exception>
#include <stdexcept>

#include "platform/codesign/CodeSign.h"
#include "platform/system/NamedObjects.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/TextUtil.h"

namespace {

const char* const kTitle = "升级";

void ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kTitle), text, QMessageBox::Ok);
  box.exec();
}

// A decimal number from 0 to 2147483646; the caller draws again while the name is taken.
quint32 NewInstallerNumber() { return QRandomGenerator::global()->bounded(2147483647u); }

// The installer must verify and be signed by the signer of this very executable.
bool InstallerTrusted(const std::string& path) {
  return platform::SignedBySameSigner(path, "/proc/self/exe");
}

}  // namespace

QString DecodeArgument(const QByteArray& base64) {
  // An argument such as "%%%" decodes to an empty string, and one made only of NUL bytes ends
  // empty after the chop; IsBareFileName refuses both.
  QByteArray bytes = platform::Base64Decode(base64);
  while (!bytes.isEmpty() && bytes.back() == '\0') bytes.chop(1);
  return QString::fromUtf8(bytes);
}

bool IsBareFileName(const QString& name) {
  if (name.isEmpty() || name == "." || name == "..") return false;
  for (QChar c : name) {
    // The set holds path separators, the drive colon, wildcards, the quote, redirection, the pipe
    // and percent; ".." inside a longer name such as "..x" still passes.
    if (c == QChar(0) || QStringLiteral("\\/:*?\"<>|%").contains(c)) return false;
  }
  return true;
}

Tfrm_LiveUpdate::Tfrm_LiveUpdate(const QStringList& args, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      args_(args) {
  setWindowTitle("liveUpdate");
  setFixedSize(463, 272);
  setFont(QFont("Tahoma"));
  try {
    FormCreate(this);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    // Queued so the close is delivered once the event loop runs, after UpdaterMain has connected
    // closed to quit; a close inside the constructor would emit closed before that connection
    // exists.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void Tfrm_LiveUpdate::FormCreate(QObject* Sender) {
  Q_UNUSED(Sender);
  const QString url = args_.size() > 0 ? DecodeArgument(args_[0].toLatin1()) : QString();
  const QString name = args_.size() > 1 ? DecodeArgument(args_[1].toLatin1()) : QString();
  if (IsBareFileName(name)) {
    const QString tempDir = QString::fromStdString(platform::UserTempDir());
    // Draws again while either the name or its ".part" partial file exists, so an earlier download
    // is never reused or overwritten.
    do {
      tmpDlFile = tempDir + QString::number(NewInstallerNumber());
    } while (platform::FileExists(platform::ToUtf8(tmpDlFile)) ||
             platform::FileExists(platform::ToUtf8(tmpDlFile) + ".part"));
    const std::string file = platform::ToUtf8(tmpDlFile);
    // The signature check runs only on a finished download; any other result, or a failed check,
    // deletes the file.
    if (RunDL(url, tmpDlFile) != platform::XLTaskFinished || !InstallerTrusted(file)) {
      platform::DeleteFile(file);
    } else {
      if (chmod(file.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make the installer executable: " + file);
      platform::KillProcessesByName(platform::ToUtf8(name));
      KillSelf(QString::fromStdString(platform::ProgramDir()) + name, tmpDlFile);
    }
  }
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void Tfrm_LiveUpdate::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A close that was ignored does not quit the program.
  if (event->isAccepted()) emit closed();
}

int UpdaterMain(int argc, char** argv) {
  // Nothing is touched, not even the guard, for a call without a bare player name.
  if (argc < 3 || !IsBareFileName(DecodeArgument(QByteArray(argv[2])))) return 0;
  QApplication app(argc, argv);
  try {
    platform::NamedMutex guard("UpdateZolta");
    // A second updater ends at once with 0, leaving the running one and its files alone.
    if (guard.AlreadyExists()) return 0;
    QApplication::setApplicationDisplayName(QString::fromUtf8(kTitle));
    Tfrm_LiveUpdate form(QStringList{QString::fromLatin1(argv[1]), QString::fromLatin1(argv[2])});
    QObject::connect(&form, &Tfrm_LiveUpdate::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return 1;
  }
}
