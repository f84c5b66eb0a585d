// The registry's effects on the desktop: the Run key as XDG autostart entries, and
// file-type associations of the classes root as desktop entries, a shared-mime-info
// package, mimeapps.list defaults and icons. Called by TRegistry after each write.
#pragma once
#include "platform/system/Registry.h"

#include <QString>
#include <QStringList>

namespace platform {

struct RegKey;

// keyPath and valueName: what was written or deleted; before and after: the root's tree.
// Best effort: a desktop file that cannot be written is warned about, never thrown.
void ApplyDesktopEffects(RegRoot root, const QStringList& keyPath, const QString& valueName,
                         const RegKey& before, const RegKey& after);

}  // namespace platform
