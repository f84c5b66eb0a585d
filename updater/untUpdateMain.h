// The updater program: its main block and its one hidden form, which downloads the
// installer, checks its signature, ends the player and hands over to a detached script.
// Used by the thin main of `Update` and by the updater's tests.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

// The program's main block; argv as main() got it.
int UpdaterMain(int argc, char** argv);

// Decodes one command-line argument: Base64, NUL bytes at the end removed, UTF-8.
QString DecodeArgument(const QByteArray& base64);
// A file name without any folder or drive part, not "." or "..", none of \ / : * ? " < > | %.
bool IsBareFileName(const QString& name);

class Tfrm_LiveUpdate : public QWidget {
  Q_OBJECT

 public:
  // Runs FormCreate before it returns; args are the command-line arguments after the program.
  explicit Tfrm_LiveUpdate(const QStringList& args, QWidget* parent = nullptr);

  // The update run; ends by posting the form's close.
  void FormCreate(QObject* Sender);
  // Downloads downUrlFile to saveFile: XLTaskFinished (11), XLTaskFailed (12, too large among
  // them), or -1 when not started, not finished in time, or never answered.
  int RunDL(const QString& downUrlFile, const QString& saveFile);
  // Writes the hand-over script and starts it detached. Throws std::runtime_error when the
  // script cannot be written.
  void KillSelf(const QString& KillFileName, const QString& WriteFileName);

  QString tmpDlFile;
  // Bounds of RunDL: the pause between polls and the whole download.
  int PollPauseMs = 50;
  int DownloadLimitMs = 30 * 60 * 1000;
  // The installer is refused past this size, or past the free space of its folder less the
  // margin, whichever is less.
  uint64_t DownloadMaxBytes = uint64_t(1) << 30;
  uint64_t FreeSpaceMarginBytes = uint64_t(64) << 20;

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QStringList args_;
};
