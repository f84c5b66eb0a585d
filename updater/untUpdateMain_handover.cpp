// KillSelf: the hand-over script that outlives the updater.
#include <QSaveFile>

#include <stdexcept>

#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/TextUtil.h"
#include "updater/untUpdateMain.h"

namespace {

// A shell word that stands for exactly s: single quotes, each ' written as '\''.
QString Quoted(const QString& s) {
  QString q = s;
  q.replace("'", "'\\''");
  return "'" + q + "'";
}

// Deletes k while it exists (a pause between attempts, 10 s at most, then gives up without
// the installer), starts w with "/SILENT" without waiting, deletes itself.
QString ScriptText(const QString& k, const QString& w, const QString& b) {
  return "#!/bin/sh\n"
         "k=" + Quoted(k) + "\n"
         "w=" + Quoted(w) + "\n"
         "b=" + Quoted(b) + "\n"
         "n=0\n"
         "while [ -e \"$k\" ] || [ -h \"$k\" ]; do\n"
         "  rm -f -- \"$k\"\n"
         "  if [ -e \"$k\" ] || [ -h \"$k\" ]; then\n"
         "    n=$((n + 1))\n"
         "    if [ \"$n\" -ge 50 ]; then rm -f -- \"$b\"; exit 1; fi\n"
         "    sleep 0.2\n"
         "  fi\n"
         "done\n"
         "\"$w\" /SILENT </dev/null >/dev/null 2>&1 &\n"
         "rm -f -- \"$b\"\n";
}

}  // namespace

void Tfrm_LiveUpdate::KillSelf(const QString& KillFileName, const QString& WriteFileName) {
  // Relative names would be looked up on PATH by the shell.
  if (!KillFileName.startsWith('/') || !WriteFileName.startsWith('/'))
    throw std::runtime_error("the hand-over needs full paths");
  const QString script = QString::fromStdString(platform::UserTempDir()) + "delme.sh";
  const QByteArray text = ScriptText(KillFileName, WriteFileName, script).toUtf8();
  QSaveFile out(script);
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
    throw std::runtime_error("cannot write " + platform::ToUtf8(script) + ": " +
                             platform::ToUtf8(out.errorString()));
  platform::StartProcess("/bin/sh", {platform::ToUtf8(script)});
}
