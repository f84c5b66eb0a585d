// The registry's effects on the desktop: the Run key as XDG autostart entries, and
// file-type associations of the classes root as desktop entries, a shared-mime-info
// package, mimeapps.list defaults and icons. Called by TRegistry after each write, or
// once for a batch of writes.
#pragma once
#include "platform/system/Registry.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

struct RegKey;
struct RegChange;

// changes: the values written or deleted; before and after: the root's tree. The tools
// that refresh the desktop's caches run at most once a call. Best effort: a desktop file
// that cannot be written is warned about, never thrown.
void ApplyDesktopEffects(RegRoot root, const std::vector<RegChange>& changes, const RegKey& before,
                         const RegKey& after);

}  // namespace platform
