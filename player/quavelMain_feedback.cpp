// The suggestion pop-up and the artist picture link.
#include "player/quavelMain.h"

#include "online/common.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/system/Shell.h"
#include "platform/system/ThreadHelper.h"

void TunitMain::btnSuggestClick(TvxObject*) {
  // The two boxes keep what was typed from one opening to the next.
  if (suggestPop->ShowModal() != mrYes) return;
  const QString email = HudTextBoxMail->Text();
  const QString content = HudTextBoxSuggest->Text();
  // On a worker: a slow web site holds nothing of the window.
  platform::RunOnWorker([email, content] { PostSuggestion(email, content); });
}

void TunitMain::imageArtistClick(TvxObject*) {
  ClickStat(QStringLiteral("imageArtist"));
  platform::ShellOpen(OnlineSettings().SiteHost);
}
