#include "platform/system/Shell.h"

#include "platform/system/Process.h"
#include "platform/system/TextUtil.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>

namespace platform {

QUrl ShellOpenUrl(const QString& text) {
  const QString t = Trim(text);
  if (t.isEmpty()) return {};
  if (t.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(t);
  static const QRegularExpression withScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  static const QRegularExpression opaque(QStringLiteral("^(mailto|file|tel|news|magnet):"),
                                         QRegularExpression::CaseInsensitiveOption);
  QUrl url(withScheme.match(t).hasMatch() || opaque.match(t).hasMatch() ? t
                                                                        : QStringLiteral("http://") + t);
  if (!url.isValid()) return {};
  if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
      url.host().isEmpty())
    return {};
  return url;
}

bool ShellOpen(const QString& text) {
  const QUrl url = ShellOpenUrl(text);
  if (!url.isValid()) return false;
  // qobject_cast gives null for a plain QCoreApplication and when no application exists, so both
  // of those cases go to xdg-open.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return QDesktopServices::openUrl(url);
  // Without a desktop session object, the desktop's own opener does the same.
  return StartProcess("xdg-open", {ToUtf8(url.toString(QUrl::FullyEncoded))});
}

}  // namespace platform
