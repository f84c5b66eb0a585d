// The suggestion pop-up and the artist picture link.
#include "player/quavelMain.h"

#include "online/common.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/system/Shell.h"

void TunitMain::btnSuggestClick(TvxObject*) {
  // The two boxes keep what was typed from one opening to the next.
  if (suggestPop->ShowModal() != mrYes) return;
  PostSuggestion(HudTextBoxMail->Text(), HudTextBoxSuggest->Text());
}

void TunitMain::imageArtistClick(TvxObject*) {
  ClickStat(QStringLiteral("imageArtist"));
  platform::ShellOpen(OnlineSettings().SiteHost);
}
