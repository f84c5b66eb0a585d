// The desktop shell's "open" of a text: a URL, a file, or a bare host name (as http://).
#pragma once
#include <QString>
#include <QUrl>

namespace platform {

// What text opens as: an address with a scheme as it is, an absolute path as a file,
// anything else as http://text. Invalid (empty) when it makes no address.
QUrl ShellOpenUrl(const QString& text);
// Opens ShellOpenUrl(text) with the desktop's handler; false when nothing was opened.
bool ShellOpen(const QString& text);

}  // namespace platform
