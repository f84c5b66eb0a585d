#include "platform/system/Display.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace platform {

bool DisplayAvailable() {
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  const QByteArray chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
  if (chosen.isEmpty()) return x11 || wayland;
  // A list "wayland;xcb" is tried in order; "name:options" carries options.
  for (const QByteArray& entry : chosen.split(';')) {
    const QByteArray name = entry.split(':').first().trimmed();
    if (name.isEmpty()) continue;
    if (name.startsWith("xcb")) {
      if (x11) return true;
    } else if (name.startsWith("wayland")) {
      if (wayland) return true;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace platform
