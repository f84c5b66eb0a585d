// Local search in the play list: the sliding box, the search while typing, the result panel
// and picking a result.
#include "player/quavelMain.h"

#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxStringListBox.h"
#include "player/PlayListModel.h"

#include <algorithm>

namespace {
// Put back into the box after a pick. Its eight UTF-16 units match the tag set with it.
const char16_t kSearchPrompt[] = u"输入本地歌曲信息";
constexpr float kSearchOut = 107;  // the box's X out of sight
}  // namespace

// An exact compare: the box slides in only when it rests at kSearchOut. Any other position,
// including mid-slide, sends it out.
void TunitMain::btnLocalSearchClick(TvxObject*) {
  ClickStat(QStringLiteral("btnLocalSearch"));
  const float to = hudtextSearch->Position().X == kSearchOut ? 0 : kSearchOut;
  hudtextSearch->AnimateFloat(QStringLiteral("Position.X"), to, 0.5f, vgAnimationInOut,
                              vgInterpolationQuadratic);
}

void TunitMain::hudtextSearchKeyUp(TvxObject*, uint16_t&, QChar&, TShiftState) {
  const QString keyword = hudtextSearch->Text();
  const int32_t length = int32_t(keyword.size());  // UTF-16 code units
  // The tag holds the last length, so keys that leave the length alone (arrows, shift) search
  // nothing. An empty box keeps the shown hits.
  if (length > 0 && length != hudtextSearch->Tag()) {
    StringListBoxSearch->Clear();
    RectangleSearch->SetVisible(true);
    StringListBoxSearch->SetHitTest(true);
    ShowLocalHits(keyword);
  }
  hudtextSearch->SetTag(length);
}

// When the store holds records without rows, the store itself is searched. Otherwise rows matching
// title, album or singer are taken, but only those StoredAs reports stored.
void TunitMain::ShowLocalHits(const QString& keyword) {
  if (FStoreHasUnlisted) {
    const TSongList hits = SearchSongs(keyword);
    QStringList titles;
    titles.reserve(qsizetype(hits.size()));
    for (const auto& hit : hits) titles << hit->s_title;
    StringListBoxSearch->SetTexts(titles);
    return;
  }
  // The list holds every stored record: the store's search, without asking it.
  const TLikePattern like(keyword);
  struct Hit {
    TSongId id;
    int32_t row;
  };
  std::vector<Hit> hits;
  hits.reserve(size_t(RowCount()));
  for (int32_t i = 0, n = RowCount(); i < n; ++i) {
    const TPlaySong& s = *Song(i);
    TSongId id = 0;
    if ((s.Like(TPlaySong::Title, like) || s.Like(TPlaySong::Album, like) ||
         s.Like(TPlaySong::Singer, like)) &&
        StoredAs(s, id))
      hits.push_back({id, i});
  }
  const auto byId = [](const Hit& a, const Hit& b) { return a.id < b.id; };
  // The stable sort keeps list order among equal ids, so the first row of each id survives the
  // loop below. The check skips it when the order already holds.
  if (!std::is_sorted(hits.begin(), hits.end(), byId))
    std::stable_sort(hits.begin(), hits.end(), byId);
  // The songs are held: a hit keeps its title when its song is deleted.
  auto shown = std::make_shared<std::vector<TPlaySongPtr>>();
  shown->reserve(hits.size());
  // Example: ids 3, 3, 5 give two entries: the first row with id 3 and the row with 5.
  for (size_t i = 0; i < hits.size(); ++i)
    if (i == 0 || hits[i].id != hits[i - 1].id) shown->push_back(FSongs.Shared(hits[i].row));
  StringListBoxSearch->SetTexts(int(shown->size()), [shown](int i) {
    return (*shown)[size_t(i)]->Text(TPlaySong::Title);
  });
}

void TunitMain::hudtextSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {
  hudtextSearch->SelectAll();
}

// The panel also stops taking hits while hidden.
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
  // The first row whose shown title equals the hit's text is the one picked.
  int32_t found = -1;
  for (int32_t i = 0, n = RowCount(); i < n && found < 0; ++i)
    if (Song(i)->ShownTitle() == title) found = i;
  if (found < 0) return;

  const std::weak_ptr<TPlaySong> song = FSongs.Shared(found);
  // The list page is brought back first only when the play page is showing.
  if (RectanglePlay->Visible()) btnReturnClick(nullptr);
  // The return waits for its animations; the song may have gone meanwhile.
  if (const TPlaySongPtr held = song.lock()) {
    const int32_t i = FSongs.IndexOf(held.get());
    if (i >= 0) {
      musicListBox->SetItemIndex(i);
      musicListBox->ScrollIndexInView(i);
      // The found row gets an orange backdrop as well as the selection.
      held->back = vgColorFromText(QStringLiteral("#FFFFA500"));
      SongChanged(i);
    }
  }
  hudtextSearch->AnimateFloat(QStringLiteral("Position.x"), kSearchOut, 0.5f, vgAnimationInOut,
                              vgInterpolationQuadratic);
  hudtextSearch->SetText(QString::fromUtf16(kSearchPrompt));
  // The prompt's length is 8, so a key that leaves the prompt unchanged starts no search.
  hudtextSearch->SetTag(8);
  RectangleSearch->SetVisible(false);
  StringListBoxSearch->SetHitTest(false);
}
