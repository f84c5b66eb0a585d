// List rows: building a row, loading the list, hovering, choosing a row.
#include "player/quavelMain.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"
#include "player/PlayListModel.h"

namespace {

// Builds and fills the song list's rows and handles the pointer on the list. MakeSongRow makes one
// row tree whose parts carry binding names. BindSongRow finds those parts by name and copies a
// TPlaySong's title, singer, mark, background and delete-button state into them. SongChanged,
// SongRowsChanged and AppendSong tell the list which rows to rebind. LoadSongList replaces FSongs
// from the stored rows; hovering shows one row's delete button through FDeleteShown, and a left
// click switches to the play page and plays the chosen song.
template <class T>
T* Child(TvxObject* parent, const char* binding = nullptr) {
  T* o = new T;
  o->SetParent(parent);
  if (binding) o->SetBindingName(QString::fromUtf8(binding));
  return o;
}

// Shared look of the row texts: white, vertically centered, left aligned and on one line. They
// take no mouse, so presses reach the list.
void RowText(TvxText* t) {
  t->Fill().SetColor(vgColorFromText(QStringLiteral("#FFffffff")));
  t->SetVertTextAlign(vgTextAlignCenter);
  t->SetHorzTextAlign(vgTextAlignNear);
  t->SetHitTest(false);
  t->SetWordWrap(false);
}

}  // namespace

// Builds one row of height 50. BindSongRow finds its parts by the binding names backcolor,
// playState, caption, title, songer and loubtn, so a name changed here must change there too.
TvxListBoxItem* TunitMain::MakeSongRow() {
  auto* item = new TvxListBoxItem;
  item->SetHeight(50);
  item->SetPadding(0, 5, 0, 0);
  item->SetDragDisableHighlight(true);
  item->SetHitTest(false);

  auto* l1 = Child<TvxLayout>(item);
  l1->SetAlign(vaClient);
  l1->SetHitTest(false);
  auto* back = Child<TvxRectangle>(l1, "backcolor");
  back->SetAlign(vaClient);
  back->Fill().SetColor(0);
  back->Stroke().SetColor(0);
  back->SetHitTest(false);
  // A 25 pixel column on the left holds the play-state mark.
  auto* l3 = Child<TvxLayout>(back);
  l3->SetPadding(5, 0, 3, 0);
  l3->SetAlign(vaLeft);
  l3->SetWidth(25);
  auto* state = Child<TvxImage>(l3, "playState");
  state->SetTag(0);
  state->SetAlign(vaClient);
  // The mark takes no mouse, so a press anywhere on the row reaches the list.
  state->SetHitTest(false);
  auto* l5 = Child<TvxLayout>(back);
  l5->SetAlign(vaClient);
  auto* l6 = Child<TvxLayout>(l5);
  l6->SetAlign(vaLeft);
  // The text column is 356 pixels wide: the title takes the top 30 pixels and the singer the rest.
  l6->SetWidth(356);
  auto* caption = Child<TvxText>(l6, "caption");
  // The caption stays hidden; BindSongRow gives it the full title and singer text as its hint and
  // the title as its tag string.
  caption->SetVisible(false);
  RowText(caption);
  caption->SetShowHint(true);
  auto* titleText = Child<TvxText>(l6, "title");
  RowText(titleText);
  titleText->SetAlign(vaTop);
  titleText->SetHeight(30);
  titleText->SetFontSize(15);
  titleText->SetFontStyle(vgFontBold);
  auto* singerText = Child<TvxText>(l6, "songer");
  RowText(singerText);
  singerText->SetAlign(vaClient);
  // Holder of the delete button, hidden until BindSongRow finds deleteShown set on the song.
  auto* lou = Child<TvxLayout>(l5, "loubtn");
  lou->SetVisible(false);
  lou->SetAlign(vaClient);
  lou->SetWidth(30);
  auto* del = Child<TvxBitmapButton>(lou);
  del->SetWidth(20);
  del->SetHeight(20);
  del->SetAlign(vaRight);
  del->SetResource(QStringLiteral("btnStyleBlack"));
  del->SetBitmapLayout(vgGlyphCenter);
  del->SetBitmapSize(16);
  del->SetHint(QStringLiteral("删除歌曲"));
  del->SetShowHint(true);
  del->SetBitmap(Picture(TPicture::Delete));
  // Each row's delete button passes itself as the sender to NDeleteClick.
  del->OnClick = [this](TvxObject* sender) { NDeleteClick(sender); };
  return item;
}

// Copies one song into a reused row, and an index with no song leaves the row as it was. The row
// tag holds the song id and its tag string holds the path or URL.
void TunitMain::BindSongRow(TvxListBoxItem* item, int index) {
  const TPlaySong* song = Song(index);
  if (!song) return;
  const QString t = song->ShownTitle(), s = song->ShownSinger();
  item->SetTag(int(song->id));
  item->SetTagString(song->PathOrUrl());
  if (auto* caption = item->FindBinding<TvxText>(QStringLiteral("caption"))) {
    caption->SetText(t + " - " + s);
    caption->SetHint(caption->Text());
    caption->SetTagString(t);
  }
  item->SetBinding(QStringLiteral("title"), t);
  item->SetBinding(QStringLiteral("songer"), s);
  if (auto* state = item->FindBinding<TvxImage>(QStringLiteral("playState"))) {
    // The mark's tag is 1 when markTag is set and 0 otherwise; its bitmap follows mark, and None
    // clears it to an empty image.
    state->SetTag(song->markTag ? 1 : 0);
    switch (song->mark) {
      case TPlaySong::Mark::None: state->SetBitmap(QImage()); break;
      case TPlaySong::Mark::Playing: state->SetBitmap(Picture(TPicture::PlayingMark)); break;
      case TPlaySong::Mark::Cleared: state->SetBitmap(ClearedMark()); break;
      case TPlaySong::Mark::Spectrum: state->SetBitmap(specShownFrame); break;
    }
  }
  if (auto* back = item->FindBinding<TvxShape>(QStringLiteral("backcolor")))
    back->Fill().SetColor(song->back);
  if (auto* lou = AsVisual(item->FindBinding(QStringLiteral("loubtn"))))
    lou->SetVisible(song->deleteShown);
}

// Negative indexes are ignored.
void TunitMain::SongChanged(int32_t i) {
  if (musicListBox && i >= 0) musicListBox->ModelChanged(i);
}

// Rebinds every row, from 0 through FSongs.Count().
void TunitMain::SongRowsChanged() {
  if (musicListBox) musicListBox->ModelChanged(0, FSongs.Count());
}

// Appends to FSongs and reports only the new last row as inserted; musicListBox must already
// exist.
TPlaySong* TunitMain::AppendSong(TPlaySongPtr song) {
  TPlaySong* added = FSongs.Append(std::move(song));
  musicListBox->ModelInserted(FSongs.Count() - 1);
  return added;
}

void TunitMain::AddSongItem(TvxListBox& List, TSongId id, const QString& title,
                            const QString& singer, const QString& pathOrUrl) {
  // Only musicListBox is fed; a call for any other list does nothing.
  if (&List != musicListBox) return;
  auto song = std::make_shared<TPlaySong>(title, singer, QString(), pathOrUrl, QString());
  song->id = id;
  AppendSong(std::move(song));
}

// Reads the stored rows in the configured sort order into new songs. When there are none, the tip
// image is shown and FSongs and List stay unchanged.
void TunitMain::LoadSongList(TvxListBox& List) {
  std::vector<TPlaySongPtr> songs;
  ListSongRows(CurConfig->sort, [&songs](const TSongRow& r) {
    auto song = TPlaySong::FromUtf8(r.s_title, r.s_singer, r.s_artist, r.s_path, r.s_url);
    song->id = r.s_id;
    song->length = r.s_ltime;
    song->addTime = r.s_addtime;
    songs.push_back(std::move(song));
  });
  if (songs.empty()) {
    imgTip->SetVisible(true);
    return;
  }
  FSongs.Reset(std::move(songs));
  List.ModelReset(FSongs.Count());
}

// Outside every row the cursor goes back to default. Over a row the cursor becomes a hand, the row
// is selected and its delete button is shown.
void TunitMain::musicListBoxMouseMove(TvxObject*, TShiftState, float X, float Y, float, float) {
  TvxListBoxItem* row = musicListBox->ItemByPoint(X, Y);
  if (!row) {
    musicListBox->SetCursor(crDefault);
    return;
  }
  musicListBox->SetCursor(crHandPoint);
  musicListBox->SetSelected(row);
  // At most one delete button shows: the one of the song hovered last.
  const int32_t i = musicListBox->IndexOf(row);
  TPlaySong* song = Song(i);
  if (!song) return;
  // A previously shown song that still exists and differs from this one loses its button, and
  // every row is rebound; then the hovered row is rebound.
  if (TPlaySong* shown = FDeleteShown.lock().get(); shown && shown != song) {
    shown->deleteShown = false;
    SongRowsChanged();
  }
  song->deleteShown = true;
  FDeleteShown = FSongs.Shared(i);
  SongChanged(i);
}

// A left click on a row picks it and starts playing it; other buttons, a missing config or a point
// between rows do nothing.
void TunitMain::musicListBoxMouseUp(TvxObject*, TMouseButton Button, TShiftState, float X,
                                    float Y) {
  if (Button != mbLeft || !CurConfig) return;
  TvxListBoxItem* row = musicListBox->ItemByPoint(X, Y);
  if (!row) return;
  ClickStat(QStringLiteral("musicListBox"));
  CancelRetry();
  // The list is disabled during the switch so further clicks are ignored; the unique_ptr's deleter
  // enables it again on every exit from this function.
  musicListBox->SetEnabled(false);
  // The list takes input again however the steps end.
  const std::unique_ptr<TvxListBox, void (*)(TvxListBox*)> enableAgain(
      musicListBox, [](TvxListBox* l) { l->SetEnabled(true); });
  const PickGuard picking(*this);

  // Orange row backgrounds are reset to 0 on every song before the new pick.
  const TAlphaColor orange = vgColorFromText(QStringLiteral("#FFFFA500"));
  FSongs.ForEach([orange](TPlaySong& s) {
    if (s.back == orange) s.back = 0;
  });
  SongRowsChanged();
  // The old index is kept before now_psi changes, so MarkPlayingRow receives both the old and the
  // new row.
  const int32_t old = CurConfig->now_psi;
  CurConfig->now_psi = musicListBox->IndexOf(row);

  // The list page fades out over 0.2 s and is hidden. The play page, moved to x 0 and made
  // transparent, then fades in and is enabled, and btnReturn appears and fades in without waiting.
  LayoutTopcenterList->SetVisible(false);
  RectanglePlay->SetPositionX(0);
  RectanglePlay->SetOpacity(0);
  RectangleList->AnimateFloatWait(QStringLiteral("Opacity"), 0, 0.2f, vgAnimationIn,
                                  vgInterpolationLinear);
  RectangleList->SetVisible(false);
  RectanglePlay->SetVisible(true);
  RectanglePlay->AnimateFloatWait(QStringLiteral("Opacity"), 1, 0.2f, vgAnimationIn,
                                  vgInterpolationLinear);
  RectanglePlay->SetEnabled(true);
  btnReturn->SetVisible(true);
  btnReturn->AnimateFloat(QStringLiteral("Opacity"), 1, 0.2f, vgAnimationIn,
                          vgInterpolationLinear);

  MarkPlayingRow(old, CurConfig->now_psi);
  ShowDisc();
  PlayCurrent();
}
