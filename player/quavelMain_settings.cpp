// The settings panel: the eight backgrounds and start with the desktop.
#include "player/quavelMain.h"

#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxHudCheckBox.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>

namespace {
const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

void TunitMain::DBImageClick(int N) {
  ClickStat(QStringLiteral("backImage"));
  const QImage& picture = DBImage[size_t(N - 1)]->Bitmap();
  RectangleRoot->Fill().SetBitmap(picture, vgWrapTileStretch);
  RectangleSet->Fill().SetBitmap(picture, vgWrapTileOriginal);
  CurConfig->skin_name = QString::number(N);
  btnOKClick(nullptr);
}

void TunitMain::checkAutoStartClick(TvxObject*) {
  ClickStat(QStringLiteral("checkAutoStart"));
  // The box changes its state after this handler, and only when it returns normally.
  const bool checked = checkAutoStart->IsChecked();
  platform::TRegistry reg(platform::RegRoot::CurrentUser);
  if (!reg.OpenKey(kRunKey, true)) throw platform::ERegistryException("Run key not opened");
  if (!checked)
    reg.WriteString(QStringLiteral("quavel"),
                    "\"" + QCoreApplication::applicationFilePath() + "\"");
  else
    reg.DeleteValue(QStringLiteral("quavel"));
  reg.CloseKey();
}
