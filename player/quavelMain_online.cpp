// The online page: searching the music service, paging, playing a result.
#include "player/quavelMain.h"

#include "online/SongSearch.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"

#include "platform/system/ThreadHelper.h"

#include <QDateTime>
#include <QPointer>
#include <memory>
#include <stdexcept>

namespace {

// Creates the part, attaches it to the parent and gives it the binding name that later lookups
// use, such as FindBinding for "olloubtn" in OLListBoxMouseMove and Binding for the hidden texts
// in OLListBoxMouseUp.
template <class T>
T* Child(TvxObject* parent, const char* binding) {
  T* o = new T;
  o->SetParent(parent);
  o->SetBindingName(QString::fromUtf8(binding));
  return o;
}

// A hidden text of the row that carries a value and, in its tag string, a second one.
TvxText* HiddenText(TvxListBoxItem* row, const char* binding, const QString& text,
                    const QString& tag = {}) {
  auto* t = Child<TvxText>(row, binding);
  t->SetVisible(false);
  t->SetText(text);
  t->SetTagString(tag);
  return t;
}

// A row without a part of that binding yields an empty string instead of a null dereference.
QString TagStringOf(TvxObject* row, const char* binding) {
  TvxObject* part = row->FindBinding(QString::fromUtf8(binding));
  return part ? part->TagString() : QString();
}

// Enables an object again however the handler ends.
struct EnableOnExit {
  // The destructor also runs when the handler throws, so OLListBoxMouseUp's throws (no stream
  // address, no duration, no settings row) still leave the list enabled.
  TvxVisualObject* object;
  ~EnableOnExit() { object->SetEnabled(true); }
};

constexpr uint16_t kReturnKey = 13;
// An answer with more rows than this may have a page after it.
constexpr size_t kFullPage = 18;

}  // namespace

// Each call numbers its request in olRequest. The text box is read here on the calling thread, so
// the worker never touches the widget and later typing does not change this request.
void TunitMain::SearchOnline(const QString& page) {
  // The request runs on a worker; a later request replaces this one, whose answer is then
  // dropped when it comes.
  const uint64_t request = ++olRequest;
  olPending = true;
  struct Outcome {
    std::optional<TSearchAnswer> answer;
    std::exception_ptr failure;
  };
  // The outcome is shared by both lambdas and lives until the second has run. A failure is carried
  // as an exception_ptr from the worker to the completion.
  auto outcome = std::make_shared<Outcome>();
  const QString text = textSearch->Text();
  // The pointer turns null if the window is destroyed before the answer comes, and the completion
  // then does nothing.
  const QPointer<TunitMain> self(this);
  platform::RunOnWorker(
      [outcome, text, page] {
        try {
          outcome->answer = ParseSearchAnswer(FetchSearchPage(text, page));
        } catch (...) {
          outcome->failure = std::current_exception();
        }
      },
      [self, request, outcome] {
        if (!self) return;
        // olAnswered counts stale answers too. Example: requests 1 and 2 are sent and answer 1
        // arrives: olAnswered becomes 1, but olRequest is 2, so the answer is dropped and
        // olPending stays true until answer 2.
        ++self->olAnswered;
        if (self->olRequest != request) return;
        // Cleared before the rethrow, so a failed latest request does not leave the search marked
        // pending.
        self->olPending = false;
        // Thrown here, the failure reaches the application's handler as the handler's own.
        if (outcome->failure) std::rethrow_exception(outcome->failure);
        self->ShowOnlineAnswer(outcome->answer);
      });
}

// Rows are only appended here. The click handlers clear the list before each search. Example: 19
// elements enables Next; 18 disables it and clears olHasMore, so btnOLnextClick then returns at
// once.
void TunitMain::ShowOnlineAnswer(const std::optional<TSearchAnswer>& answer) {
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

// The row carries a hover layout, a visible "name-singer" title and three hidden texts. A pick
// reads the hidden texts back rather than the title.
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
  // Shown only while the row is hovered (OLListBoxMouseMove).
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
  // Each part keeps its changes of direction to itself.
  title->SetText(vgIsolated(name) + "-" + vgIsolated(singer));

  // The tags pair crosswise: the singer text carries the duration and the songname text carries
  // the album, as OLListBoxMouseUp reads them.
  HiddenText(row, "singer", singer, duration);
  HiddenText(row, "songname", name, album);
  HiddenText(row, "url", mp3)->SetHitTest(false);
}

// A new search starts at page 0 with Previous off, since no page lies before 0. Next stays off
// until the answer's size decides it.
void TunitMain::btnOLClick(TvxObject*) {
  ClickStat(QStringLiteral("btnOL"));
  olPage = 0;
  olHasMore = true;
  btnOLper->SetEnabled(false);
  btnOLnext->SetEnabled(false);
  OLListBox->Clear();
  SearchOnline(QString::number(olPage));
}

// olPage is at least 1 after the step, so Previous is turned on.
void TunitMain::btnOLnextClick(TvxObject*) {
  if (!olHasMore) return;
  btnOLper->SetEnabled(true);
  ++olPage;
  OLListBox->Clear();
  SearchOnline(QString::number(olPage));
}

// Example: page 1 steps to 0, turns Previous off and loads page 0. At page 0 the step to -1 is
// undone and nothing is searched.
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

// Return behaves like the search button and restarts at page 0.
void TunitMain::textSearchKeyUp(TvxObject* Sender, uint16_t& Key, QChar&, TShiftState) {
  if (Key == kReturnKey) btnOLClick(Sender);
}

void TunitMain::textSearchMouseUp(TvxObject*, TMouseButton, TShiftState, float, float) {
  textSearch->SelectAll();
}

// Only this handler shows a hover layout and it hides one before showing another, so at most one
// is visible and the loop can stop at the first.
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

// Only a left click on a row picks. The list stays disabled through the waiting animations below,
// so no second pick starts meanwhile.
void TunitMain::OLListBoxMouseUp(TvxObject*, TMouseButton Button, TShiftState, float X,
                                 float Y) {
  TvxListBoxItem* picked = OLListBox->ItemByPoint(X, Y);
  if (!picked || Button != mbLeft) return;
  OLListBox->SetEnabled(false);
  const EnableOnExit enableAgain{OLListBox};
  ClickStat(QStringLiteral("OLListBox"));
  CancelRetry();
  const PickGuard picking(*this);
  // Example: the highest stored id is 41, so the picked song gets 42.
  const TSongId id = HighestSongId() + 1;
  const QString title = picked->Binding(QStringLiteral("songname"));
  const QString singer = picked->Binding(QStringLiteral("singer"));
  const QString album = TagStringOf(picked, "songname");
  const QString duration = TagStringOf(picked, "singer");
  const QString url = picked->Binding(QStringLiteral("url"));
  // The service is not ours: anything but a web address could name a local file.
  if (!IsStreamAddress(url)) throw std::runtime_error("not an http(s) stream address");

  auto song = std::make_shared<TPlaySong>(title, singer, album, QString(), url);
  song->id = id;
  TPlaySong* added = AppendSong(song);
  const int64_t addTime =
      QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmm")).toLongLong();
  const std::optional<int32_t> length = DurationSeconds(duration);
  if (!length) throw EConvertError("not a duration: " + duration.toStdString());

  // The single record replaces infoList, and StoreBatch pairs it with the added song. s_artist
  // takes the album, as GetSongInfo reads it back.
  auto record = std::make_unique<TTSL>();
  record->s_id = id;
  record->s_title = title;
  record->s_artist = album;
  record->s_singer = singer;
  record->s_url = url;
  record->s_ltime = *length;
  record->s_addtime = addTime;
  record->s_nowplaytime = 0;
  infoList.clear();
  infoList.push_back(std::move(record));
  added->length = *length;
  added->addTime = addTime;
  StoreBatch({added});

  if (!CurConfig) throw std::runtime_error("no settings row");
  // The old index is kept so MarkPlayingRow can clear its mark. The picked song is now current as
  // the last row.
  const int32_t old = CurConfig->now_psi;
  CurConfig->now_psi = RowCount() - 1;

  // The online page fades out fully before the play page fades in from opacity 0, because both
  // fades wait.
  LayoutTopcenterSearch->SetVisible(false);
  RectanglePlay->SetPositionX(0);
  RectanglePlay->SetOpacity(0);
  RectangleOL->AnimateFloatWait("Opacity", 0, 0.2f, vgAnimationIn, vgInterpolationLinear);
  RectangleOL->SetVisible(false);
  RectanglePlay->SetVisible(true);
  RectanglePlay->AnimateFloatWait("Opacity", 1, 0.2f, vgAnimationIn, vgInterpolationLinear);
  RectanglePlay->SetEnabled(true);

  MarkPlayingRow(old, CurConfig->now_psi);
  ShowDisc();
  PlayCurrent();
}
