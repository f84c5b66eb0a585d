// The online page: searching the music service, paging, playing a result.
#include "player/quavelMain.h"

#include "online/SongSearch.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"

namespace {

template <class T>
T* Child(TvxObject* parent, const char* binding) {
  T* o = new T;
  o->SetParent(parent);
  o->SetBindingName(QString::fromUtf8(binding));
  return o;
}

// A hidden text of the row that carries a value and, in its tag string, a second one.
void HiddenText(TvxListBoxItem* row, const char* binding, const QString& text,
                const QString& tag = {}) {
  auto* t = Child<TvxText>(row, binding);
  t->SetVisible(false);
  t->SetText(text);
  t->SetTagString(tag);
}

constexpr uint16_t kReturnKey = 13;
// An answer with more rows than this may have a page after it.
constexpr size_t kFullPage = 18;

}  // namespace

void TunitMain::SearchOnline(const QString& page) {
  // The client is released when this returns, a throw included.
  const QByteArray body = FetchSearchPage(textSearch->Text(), page);
  const std::optional<TSearchAnswer> answer = ParseSearchAnswer(body);
  if (!answer) return;
  if (answer->elements > kFullPage) {
    btnOLnext->SetEnabled(true);
  } else {
    olHasMore = false;
    btnOLnext->SetEnabled(false);
  }
  for (const TOnlineSong& s : answer->songs)
    AddOnlineItem(s.name, s.singer, s.mp3, s.album, s.duration);
}

void TunitMain::AddOnlineItem(const QString& name, const QString& singer, const QString& mp3,
                              const QString& album, const QString& duration) {
  auto* row = new TvxListBoxItem;
  row->SetParent(OLListBox);
  row->SetHeight(50);
  row->SetHitTest(false);
  row->SetDragDisableHighlight(true);
  row->SetCursor(crHandPoint);
  row->SetAlign(vaClient);

  auto* lou = Child<TvxLayout>(row, "olloubtn");
  lou->SetAlign(vaClient);
  lou->SetHitTest(false);
  lou->SetVisible(false);

  auto* title = Child<TvxText>(row, "oltitle");
  title->Fill().SetColor(vgColorFromText(QStringLiteral("#FFffffff")));
  title->SetVertTextAlign(vgTextAlignCenter);
  title->SetHorzTextAlign(vgTextAlignNear);
  title->SetAlign(vaClient);
  title->SetPadding(12, 0, 0, 0);
  title->SetHeight(30);
  title->SetFontSize(15);
  title->SetFontStyle(vgFontBold);
  title->SetHitTest(false);
  title->SetWordWrap(false);
  title->SetText(name + "-" + singer);

  HiddenText(row, "singer", singer, duration);
  HiddenText(row, "songname", name, album);
  HiddenText(row, "url", mp3);
  row->FindBinding<TvxText>(QStringLiteral("url"))->SetHitTest(false);
}

void TunitMain::btnOLClick(TvxObject*) {
  ClickStat(QStringLiteral("btnOL"));
  olPage = 0;
  olHasMore = true;
  btnOLper->SetEnabled(false);
  btnOLnext->SetEnabled(false);
  OLListBox->Clear();
  SearchOnline(QString::number(olPage));
}

void TunitMain::btnOLnextClick(TvxObject*) {
  if (!olHasMore) return;
  btnOLper->SetEnabled(true);
  ++olPage;
  OLListBox->Clear();
  SearchOnline(QString::number(olPage));
}

void TunitMain::btnOLperClick(TvxObject*) {
  --olPage;
  if (olPage < 0) {
    olPage = 0;
    return;
  }
  if (olPage == 0) btnOLper->SetEnabled(false);
  olHasMore = true;
  OLListBox->Clear();
  SearchOnline(QString::number(olPage));
}

void TunitMain::textSearchKeyUp(TvxObject* Sender, uint16_t& Key, QChar&, TShiftState) {
  if (Key == kReturnKey) btnOLClick(Sender);
}

void TunitMain::textSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {
  textSearch->SelectAll();
}

void TunitMain::OLListBoxMouseMove(TvxObject*, TShiftState, float X, float Y, float, float) {
  TvxListBoxItem* hovered = OLListBox->ItemByPoint(X, Y);
  if (!hovered) {
    OLListBox->SetCursor(crDefault);
    return;
  }
  OLListBox->SetCursor(crHandPoint);
  OLListBox->SetSelected(hovered);
  for (int i = 0; i < OLListBox->Count(); ++i) {
    auto* lou = OLListBox->ListItems(i)->FindBinding<TvxLayout>(QStringLiteral("olloubtn"));
    if (lou && lou->Visible()) {
      lou->SetVisible(false);
      break;
    }
  }
  if (auto* lou = hovered->FindBinding<TvxLayout>(QStringLiteral("olloubtn")))
    lou->SetVisible(true);
}

void TunitMain::OLListBoxMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {}
