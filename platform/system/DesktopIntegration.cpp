#include "platform/system/DesktopIntegration.h"

#include "platform/system/RegistryTree.h"

namespace platform {

void ApplyDesktopEffects(RegRoot, const QStringList&, const QString&, const RegKey&,
                         const RegKey&) {}

}  // namespace platform
