// Local search in the play list: the sliding box, the search while typing, the result panel
// and picking a result.
#include "player/quavelMain.h"

#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxStringListBox.h"
#include "player/PlayListModel.h"

namespace {
const char16_t kSearchPrompt[] = u"输入本地歌曲信息";
constexpr float kSearchOut = 107;  // the box's X out of sight
}  // namespace

void TunitMain::btnLocalSearchClick(TvxObject*) {
  ClickStat(QStringLiteral("btnLocalSearch"));
  const float to = hudtextSearch->Position().X == kSearchOut ? 0 : kSearchOut;
  hudtextSearch->AnimateFloat(QStringLiteral("Position.X"), to, 0.5f, vgAnimationInOut,
                              vgInterpolationQuadratic);
}

void TunitMain::hudtextSearchKeyUp(TvxObject*, uint16_t&, QChar&, TShiftState) {
  const QString keyword = hudtextSearch->Text();
  const int32_t length = int32_t(keyword.size());  // UTF-16 code units
  if (length > 0 && length != hudtextSearch->Tag()) {
    StringListBoxSearch->Clear();
    RectangleSearch->SetVisible(true);
    StringListBoxSearch->SetHitTest(true);
    const TSongList hits = SearchSongs(keyword);
    QStringList titles;
    titles.reserve(qsizetype(hits.size()));
    for (const auto& hit : hits) titles << hit->s_title;
    StringListBoxSearch->SetTexts(titles);
  }
  hudtextSearch->SetTag(length);
}

void TunitMain::hudtextSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {
  hudtextSearch->SelectAll();
}

void TunitMain::StringListBoxSearchMouseLeave(TvxObject*) {
  RectangleSearch->SetVisible(false);
  StringListBoxSearch->SetHitTest(false);
}

void TunitMain::StringListBoxSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float X,
                                           float Y) {
  TvxListBoxItem* item = StringListBoxSearch->ItemByPoint(X, Y);
  if (!item) return;
  ClickStat(QStringLiteral("StringListBoxSearch"));
  const QString title = item->Text();
  int32_t found = -1;
  for (int32_t i = 0, n = RowCount(); i < n && found < 0; ++i)
    if (Song(i)->ShownTitle() == title) found = i;
  if (found < 0) return;

  const std::weak_ptr<TPlaySong> song = FSongs.Shared(found);
  if (RectanglePlay->Visible()) btnReturnClick(nullptr);
  // The return waits for its animations; the song may have gone meanwhile.
  if (const TPlaySongPtr held = song.lock()) {
    const int32_t i = FSongs.IndexOf(held.get());
    if (i >= 0) {
      musicListBox->SetItemIndex(i);
      musicListBox->ScrollIndexInView(i);
      held->back = vgColorFromText(QStringLiteral("#FFFFA500"));
      SongChanged(i);
    }
  }
  hudtextSearch->AnimateFloat(QStringLiteral("Position.x"), kSearchOut, 0.5f, vgAnimationInOut,
                              vgInterpolationQuadratic);
  hudtextSearch->SetText(QString::fromUtf16(kSearchPrompt));
  hudtextSearch->SetTag(8);
  RectangleSearch->SetVisible(false);
  StringListBoxSearch->SetHitTest(false);
}
