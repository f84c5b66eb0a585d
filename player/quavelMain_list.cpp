// List rows: building a row, loading the list, hovering, choosing a row.
#include "player/quavelMain.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"

namespace {

template <class T>
T* Child(TvxObject* parent, const char* binding = nullptr) {
  T* o = new T;
  o->SetParent(parent);
  if (binding) o->SetBindingName(QString::fromUtf8(binding));
  return o;
}

void RowText(TvxText* t) {
  t->Fill().SetColor(vgColorFromText(QStringLiteral("#FFffffff")));
  t->SetVertTextAlign(vgTextAlignCenter);
  t->SetHorzTextAlign(vgTextAlignNear);
  t->SetHitTest(false);
  t->SetWordWrap(false);
}

}  // namespace

void TunitMain::AddSongItem(TvxListBox& List, int32_t id, const QString& title,
                            const QString& singer, const QString& pathOrUrl) {
  const QString s = singer.isEmpty() ? QStringLiteral("未知歌手") : singer;
  const QString t = title.isEmpty() ? QStringLiteral("未知歌曲") : title;

  auto* item = Child<TvxListBoxItem>(&List);
  item->SetHeight(50);
  item->SetPadding(0, 5, 0, 0);
  item->SetTagString(pathOrUrl);
  item->SetTag(id);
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
  l6->SetWidth(356);
  auto* caption = Child<TvxText>(l6, "caption");
  caption->SetVisible(false);
  RowText(caption);
  caption->SetText(t + " - " + s);
  caption->SetHint(caption->Text());
  caption->SetShowHint(true);
  caption->SetTagString(t);
  auto* titleText = Child<TvxText>(l6, "title");
  RowText(titleText);
  titleText->SetAlign(vaTop);
  titleText->SetHeight(30);
  titleText->SetFontSize(15);
  titleText->SetFontStyle(vgFontBold);
  titleText->SetText(t);
  auto* singerText = Child<TvxText>(l6, "songer");
  RowText(singerText);
  singerText->SetAlign(vaClient);
  singerText->SetText(s);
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
  del->SetBitmap(bmplist1.Bitmap(16));
  del->OnClick = [this](TvxObject* sender) { NDeleteClick(sender); };

  const QString text = caption->Text();
  FCaptions.push_back(text);
  ++FCaptionCount[text];
}

void TunitMain::LoadSongList(TvxListBox& List) {
  const TSongList songs = ListSongs(CurConfig->sort);
  if (songs.empty()) {
    imgTip->SetVisible(true);
    return;
  }
  for (const auto& song : songs)
    AddSongItem(List, song->s_id, song->s_title, song->s_singer,
                song->s_path.isEmpty() ? song->s_url : song->s_path);
}

void TunitMain::musicListBoxMouseMove(TvxObject*, TShiftState, float X, float Y, float, float) {
  TvxListBoxItem* row = musicListBox->ItemByPoint(X, Y);
  if (!row) {
    musicListBox->SetCursor(crDefault);
    return;
  }
  musicListBox->SetCursor(crHandPoint);
  musicListBox->SetSelected(row);
  // At most one delete button shows, so the one shown last is the first visible one; the
  // rows are searched only when it has gone.
  TvxVisualObject* shown = FShownDeleteButton.get();
  if (shown && shown->Visible()) {
    shown->SetVisible(false);
  } else {
    for (int32_t i = 0, n = RowCount(); i < n; ++i) {
      TvxObject* lou = Row(i)->FindBinding(QStringLiteral("loubtn"));
      if (lou && lou->Visible()) {
        lou->SetVisible(false);
        break;
      }
    }
  }
  auto* lou = AsVisual(row->FindBinding(QStringLiteral("loubtn")));
  if (lou) lou->SetVisible(true);
  FShownDeleteButton = TvxWeak<TvxVisualObject>(lou);
}

void TunitMain::musicListBoxMouseUp(TvxObject*, TMouseButton Button, TShiftState, float X,
                                    float Y) {
  if (Button != mbLeft || !CurConfig) return;
  TvxListBoxItem* row = musicListBox->ItemByPoint(X, Y);
  if (!row) return;
  ClickStat(QStringLiteral("musicListBox"));
  CancelRetry();
  musicListBox->SetEnabled(false);
  // The list takes input again however the steps end.
  const std::unique_ptr<TvxListBox, void (*)(TvxListBox*)> enableAgain(
      musicListBox, [](TvxListBox* l) { l->SetEnabled(true); });
  const PickGuard picking(*this);

  const QString orange = QStringLiteral("#FFFFA500");
  for (int32_t i = 0, n = RowCount(); i < n; ++i) {
    auto* back = Row(i)->FindBinding<TvxRectangle>(QStringLiteral("backcolor"));
    if (back && back->Fill().ColorText() == orange) back->Fill().SetColor(0);
  }
  const int32_t old = CurConfig->now_psi;
  CurConfig->now_psi = musicListBox->IndexOf(row);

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
