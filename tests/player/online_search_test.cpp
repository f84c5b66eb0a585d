// The online page against a music-search service on 127.0.0.1: the request a search sends,
// the result rows, paging with the buttons' states, Return and select-all in the search box,
// hovering, and answers that fail or make no sense.
#include "OnlineService.h"
#include "PlayerFixture.h"
#include "WindowParts.h"

#include "platform/http/HttpClient.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxHudTextBox.h"

#include <QElapsedTimer>
#include <string>

using testsupport::CannedAnswer;
using testsupport::RecordedRequest;

namespace {

// Every search request the fake service records starts with this target, and the tests append the
// encoded query and "&page=N" to it.
const char kTarget[] = "/tm/search/search.html?query=";

// Wraps s in JSON string quotes without escaping, so callers pass only text that needs no
// escaping, such as runs of one letter.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string SongJson(int i) {
  const std::string n = std::to_string(i);
  return "{\"name\":\"song" + n + "\",\"singer\":\"singer" + n + "\",\"duration\":\"4:0" +
         std::to_string(i % 10) + "\",\"album\":\"album" + n + "\",\"mp3\":\"http://m/" + n +
         ".mp3\"}";
}

// Builds a search answer with n songs numbered from first. The comma goes only before elements
// after the first, so SongList(3) holds song0, song1 and song2, and SongList(0) gives an empty
// array.
std::string SongList(int n, int first = 0) {
  std::string list;
  for (int i = first; i < first + n; ++i) list += (i > first ? "," : "") + SongJson(i);
  return "{\"songList\":[" + list + "]}";
}

}  // namespace

class OnlineSearch : public PlayerFixture {
 protected:
  // Every test starts with the fake service in use and a three-song answer, so a plain search
  // fills three rows unless a test sets another answer.
  void SetUp() override {
    PlayerFixture::SetUp();
    service.Use();
    service.AnswerSearch(SongList(3));
  }

  // The window with the online page shown.
  TunitMain& OpenOnline() {
    TunitMain& w = Open();
    // The handler is installed before the page opens, so failures raised by any later search
    // collect in failures; tests clear the vector before the call they check.
    platform::SetApplicationExceptionHandler([this](std::exception_ptr e) {
      failures.push_back(e);
    });
    // Opening the online page is itself a click on btnSearch, which the statistics service
    // records; later checks of the clicks allow for it.
    Click(parts::btnSearch(w));
    EXPECT_TRUE(parts::RectangleOL(w)->Visible());
    EXPECT_TRUE(parts::LayoutTopcenterSearch(w)->Visible());
    return w;
  }

  int Rows() const { return parts::OLListBox(*window)->Count(); }
  TvxListBoxItem* OLRow(int i) const { return parts::OLListBox(*window)->ListItems(i); }
  // Reads the text bound under the given name in row i.
  QString RowText(int i, const char* binding) const {
    return OLRow(i)->Binding(QString::fromUtf8(binding));
  }
  QString RowTag(int i, const char* binding) const {
    TvxObject* o = OLRow(i)->FindBinding(QString::fromUtf8(binding));
    return o ? o->TagString() : QString("<none>");
  }
  // Reports whether the row's olloubtn layout is visible; hovering over a row shows it and hides
  // it again.
  bool LouVisible(int i) const {
    return OLRow(i)->FindBinding(QStringLiteral("olloubtn"))->Visible();
  }
  // Returns an empty string when no search was sent yet, so a comparison fails instead of reading
  // from an empty list.
  std::string LastSearch() const {
    const auto s = service.Searches();
    return s.empty() ? std::string() : s.back();
  }
  // Clicks that reached the statistics service for name, once the threads posted them.
  size_t ClicksOf(const std::string& name, size_t atLeast) {
    // n is reset on each poll because the predicate recounts the whole click list. On a timeout
    // after 3000 ms the last count is still returned, so the caller's EXPECT_EQ shows how many
    // clicks arrived.
    size_t n = 0;
    WaitFor([&] {
      n = 0;
      for (const auto& c : service.Clicks()) n += c == name;
      return n >= atLeast;
    }, 3000);
    return n;
  }

  // A click on a control of the page, waited for until the request it started (if any)
  // has been answered.
  void Search(TvxVisualObject* o) {
    Click(o);
    Answered();
  }
  // Polls until the window reports no search pending, for up to 15000 ms, and gives false on
  // timeout. A click that started no request returns at once.
  bool Answered() {
    return WaitFor([&] { return !window->OnlineSearchPending(); }, 15000);
  }
  // What reached the application's handler since the window opened (set by OpenOnline).
  bool FailedWithHttpError() const {
    // Rethrowing each stored exception is how its type is tested; any other type is swallowed and
    // the loop goes on to the next one.
    for (const std::exception_ptr& e : failures) {
      try {
        std::rethrow_exception(e);
      } catch (const platform::EHttpError&) {
        return true;
      } catch (...) {
      }
    }
    return false;
  }

  // The fake music-search service: tests set its answer with AnswerSearch and read what reached it
  // with Searches and Clicks.
  OnlineService service;
  std::vector<std::exception_ptr> failures;
};

TEST_F(OnlineSearch, QueryIsTheBoxTextEncodedByteByByteAtPageZero) {
  TunitMain& w = OpenOnline();
  // The box still holds its placeholder, and the first search sends that placeholder unchanged,
  // each UTF-8 byte written as %XX.
  EXPECT_EQ(parts::textSearch(w)->Text(), "输入搜索歌曲名");
  Search(parts::btnOL(w));
  EXPECT_EQ(LastSearch(), std::string(kTarget) +
                              "%E8%BE%93%E5%85%A5%E6%90%9C%E7%B4%A2%E6%AD%8C%E6%9B%B2%E5%90%8D"
                              "&page=0");
  // Each case pairs a box text with the query it must produce. Letters, digits, '.' and '_' stay
  // as they are; every other byte, including '-', space and '+', becomes %XX; an empty box sends
  // an empty query.
  const struct {
    QString text;
    const char* query;
  } cases[] = {
      {"AC-DC live", "AC%2DDC%20live"}, {"a+b&c", "a%2Bb%26c"}, {"x.y_z", "x.y_z"},
      {"", ""}, {"周杰伦 七里香", "%E5%91%A8%E6%9D%B0%E4%BC%A6%20%E4%B8%83%E9%87%8C%E9%A6%99"},
      {"a/b?c=d#e", "a%2Fb%3Fc%3Dd%23e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    parts::textSearch(w)->SetText(c.text);
    Search(parts::btnOL(w));
    EXPECT_EQ(LastSearch(), std::string(kTarget) + c.query + "&page=0");
    EXPECT_EQ(Rows(), 3);
  }
  // One search from the placeholder plus one for each of the six cases makes seven, and each one
  // is counted as a btnOL click.
  EXPECT_EQ(service.Searches().size(), 7u);
  EXPECT_EQ(ClicksOf("btnOL", 7), 7u);
}

TEST_F(OnlineSearch, ResultRowsHoldTheAnswerAsTabled) {
  // The answer mixes four records: a full Chinese one, one with only name and mp3, one with very
  // long strings, and one whose members are not strings. Together they check how each kind becomes
  // row text.
  service.AnswerSearch(
      "{\"songList\":[{\"name\":\"七里香\",\"singer\":\"周杰伦\",\"duration\":\"4:59\","
      "\"album\":\"七里香 专辑\",\"mp3\":\"http://m/七.mp3\"},"
      "{\"name\":\"no singer\",\"mp3\":\"http://m/2.mp3\"},"
      "{\"name\":" + Quoted(std::string(5000, 'L')) + ",\"singer\":\"长" + std::string(3000, 'S') +
      "\"},"
      "{\"name\":7,\"singer\":true,\"duration\":245,\"album\":null,\"mp3\":[\"x\"]}]}");
  TunitMain& w = OpenOnline();
  Search(parts::btnOL(w));
  ASSERT_EQ(Rows(), 4);

  TvxListBoxItem* row = OLRow(0);
  // Checks the row's own look as the list builds it: a fixed 50-pixel height, no hit testing, a
  // hand cursor and client alignment.
  EXPECT_EQ(row->Height(), 50);
  EXPECT_FALSE(row->HitTest());
  EXPECT_TRUE(row->DragDisableHighlight());
  EXPECT_EQ(row->Cursor(), crHandPoint);
  EXPECT_EQ(row->Align(), vaClient);
  QStringList bindings;
  for (TvxObject* c : row->ChildList()) bindings << c->BindingName();
  // The row must have exactly these five children in this order, so a new binding in the row
  // template fails here.
  EXPECT_EQ(bindings, QStringList({"olloubtn", "oltitle", "singer", "songname", "url"}));

  // The hover button layout starts hidden and empty; only hovering makes it visible.
  auto* lou = row->FindBinding<TvxLayout>("olloubtn");
  ASSERT_NE(lou, nullptr);
  EXPECT_FALSE(lou->Visible());
  EXPECT_FALSE(lou->HitTest());
  EXPECT_EQ(lou->Align(), vaClient);
  EXPECT_EQ(lou->ChildrenCount(), 0);

  auto* title = row->FindBinding<TvxText>("oltitle");
  ASSERT_NE(title, nullptr);
  // The shown title is the name, a dash, then the singer.
  EXPECT_EQ(title->Text(), "七里香-周杰伦");
  EXPECT_TRUE(title->Visible());
  EXPECT_EQ(title->Fill().Color(), vgColorFromText("#FFffffff"));
  EXPECT_EQ(title->VertTextAlign(), vgTextAlignCenter);
  EXPECT_EQ(title->HorzTextAlign(), vgTextAlignNear);
  EXPECT_EQ(title->Align(), vaClient);
  EXPECT_EQ(title->Padding().Left, 12);
  EXPECT_EQ(title->Font().Size, 15);
  EXPECT_EQ(title->Font().Style, vgFontBold);
  EXPECT_FALSE(title->HitTest());
  EXPECT_FALSE(title->WordWrap());

  // singer, songname and url hold data only, so they stay hidden. Each carries a pair of values:
  // the singer text with the duration as tag, the song name with the album as tag, and the url
  // with an empty tag.
  for (const char* hidden : {"singer", "songname", "url"})
    EXPECT_FALSE(row->FindBinding<TvxText>(hidden)->Visible()) << hidden;
  EXPECT_FALSE(row->FindBinding<TvxText>("url")->HitTest());
  EXPECT_EQ(RowText(0, "singer"), "周杰伦");
  EXPECT_EQ(RowTag(0, "singer"), "4:59");
  EXPECT_EQ(RowText(0, "songname"), "七里香");
  EXPECT_EQ(RowTag(0, "songname"), "七里香 专辑");
  EXPECT_EQ(RowText(0, "url"), "http://m/七.mp3");
  EXPECT_EQ(RowTag(0, "url"), "");

  // A missing member is empty; other values are their JSON text.
  EXPECT_EQ(RowText(1, "oltitle"), "no singer-");
  EXPECT_EQ(RowText(1, "singer"), "");
  EXPECT_EQ(RowTag(1, "singer"), "");
  // Long strings are kept whole: 5000 letters, a dash, then the singer's 3001 characters.
  EXPECT_EQ(RowText(2, "oltitle"),
            QString(5000, 'L') + "-长" + QString(3000, 'S'));
  // Non-string values appear as their JSON text: 7 and true in the title, 245 as the duration,
  // null as the album, and the array as the url.
  EXPECT_EQ(RowText(3, "oltitle"), "7-true");
  EXPECT_EQ(RowTag(3, "singer"), "245");
  EXPECT_EQ(RowTag(3, "songname"), "null");
  EXPECT_EQ(RowText(3, "url"), "[\"x\"]");
  // Saves a picture of the filled list for people to look at.
  Shot("online_results");
}

TEST_F(OnlineSearch, FullPageEnablesNextAndShortPageEndsPaging) {
  TunitMain& w = OpenOnline();
  // Paging turns on the element count. 19 or more elements (the 19 and 40 cases) enable next and
  // set hasMore; 18 or fewer end paging. Previous stays off on page 0 in every case.
  const struct {
    std::string body;
    int rows;
    bool next;
    bool hasMore;
  } cases[] = {
      {SongList(19), 19, true, true},
      {SongList(18), 18, false, false},
      {SongList(0), 0, false, false},
      {SongList(40), 40, true, true},
      // Elements that are not objects give no row but count towards the page.
      {"{\"songList\":[" + SongJson(1) + ",1,\"x\",null,[]," +
           SongList(14).substr(13),
       15, true, true},
  };
  // In the last case, substr(13) drops SongList's 13-character opening "{\"songList\":[". That
  // array then holds 1 song, 4 non-objects and 14 songs: 19 elements and 15 rows, still a full
  // page.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    service.AnswerSearch(c.body);
    Search(parts::btnOL(w));
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(parts::btnOLnext(w)->Enabled(), c.next);
    EXPECT_EQ(w.OnlineHasMore(), c.hasMore);
    EXPECT_EQ(w.OnlinePage(), 0);
    EXPECT_FALSE(parts::btnOLper(w)->Enabled());
  }
}

TEST_F(OnlineSearch, PagingForwardAndBackFollowsTheStateTable) {
  // Pages 0 and 1 are full, page 2 is short.
  service.AnswerSearch([](const RecordedRequest& r) {
    // The answer depends on the page asked for. The last character of the target is the page
    // digit, which holds for the pages 0 to 2 used here. Rows start at page*100, so page 1's first
    // row is song100.
    const bool last = r.target.find("&page=2") != std::string::npos;
    const int page = int(r.target.back() - '0');
    return CannedAnswer::Ok(SongList(last ? 5 : 19, page * 100));
  });
  TunitMain& w = OpenOnline();

  // Before any search: next does nothing, previous keeps page 0; both as the form made them.
  EXPECT_TRUE(parts::btnOLnext(w)->Enabled());
  EXPECT_TRUE(parts::btnOLper(w)->Enabled());
  // Both clicks come before any search, so they send nothing and leave page and hasMore as they
  // were.
  Search(parts::btnOLnext(w));
  Search(parts::btnOLper(w));
  EXPECT_EQ(w.OnlinePage(), 0);
  EXPECT_FALSE(w.OnlineHasMore());
  EXPECT_TRUE(service.Searches().empty());
  EXPECT_TRUE(parts::btnOLper(w)->Enabled());

  parts::textSearch(w)->SetText("abc");
  Search(parts::btnOL(w));
  // Each step clicks a button and names the page requested, or nullptr for none. It then lists the
  // state after the answer: page, hasMore, whether previous and next are enabled, and the first
  // row's title. Page 2 is short, so it turns next off and sets hasMore false.
  const struct {
    TvxVisualObject* button;
    const char* page;  // nullptr: no request
    int olPage;
    bool hasMore, per, next;
    QString firstRow;
  } steps[] = {
      {parts::btnOLnext(w), "1", 1, true, true, true, "song100-singer100"},
      {parts::btnOLnext(w), "2", 2, false, true, false, "song200-singer200"},
      {parts::btnOLper(w), "1", 1, true, true, true, "song100-singer100"},
      {parts::btnOLper(w), "0", 0, true, false, true, "song0-singer0"},
      {parts::btnOLnext(w), "1", 1, true, true, true, "song100-singer100"},
      {parts::btnOLnext(w), "2", 2, false, true, false, "song200-singer200"},
      // A disabled next button takes no click.
      {parts::btnOLnext(w), nullptr, 2, false, true, false, "song200-singer200"},
      {parts::btnOLper(w), "1", 1, true, true, true, "song100-singer100"},
  };
  // Starts at one for the btnOL search above; each step that sends a request adds one.
  size_t requests = 1;
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.button->Name().toStdString()) + " to " + std::to_string(s.olPage));
    Search(s.button);
    if (s.page) ++requests;
    ASSERT_EQ(service.Searches().size(), requests);
    if (s.page) {
      EXPECT_EQ(LastSearch(), std::string(kTarget) + "abc&page=" + s.page);
    }
    EXPECT_EQ(w.OnlinePage(), s.olPage);
    EXPECT_EQ(w.OnlineHasMore(), s.hasMore);
    EXPECT_EQ(parts::btnOLper(w)->Enabled(), s.per);
    EXPECT_EQ(parts::btnOLnext(w)->Enabled(), s.next);
    EXPECT_EQ(RowText(0, "oltitle"), s.firstRow);
  }
  // The handler itself refuses next once no further page may exist.
  service.AnswerSearch(SongList(3));
  // From page 1 this asks for page 2 and gets three songs, which is a short page.
  Search(parts::btnOLnext(w));  // page 2, short
  ASSERT_FALSE(w.OnlineHasMore());
  const size_t before = service.Searches().size();
  // The handler is called directly, past the disabled button, so only its own check on hasMore
  // keeps it from sending.
  w.btnOLnextClick(nullptr);
  EXPECT_EQ(service.Searches().size(), before);
  EXPECT_EQ(w.OnlinePage(), 2);
  EXPECT_EQ(Rows(), 3);
  // Paging sends no statistic; each new search does.
  Search(parts::btnOL(w));
  // Two btnOL clicks were recorded: the first search for "abc" and this one. None of the paging
  // clicks posted a statistic.
  EXPECT_EQ(ClicksOf("btnOL", 2), 2u);
  // btnSearch comes from opening the page in OpenOnline.
  for (const auto& c : service.Clicks()) EXPECT_TRUE(c == "btnOL" || c == "btnSearch") << c;
}

TEST_F(OnlineSearch, ReturnReleasedInTheBoxSearchesLikeTheButton) {
  TunitMain& w = OpenOnline();
  // The box needs focus for the key events below to reach it.
  window->Scene()->Click(At(parts::textSearch(w)));
  ASSERT_EQ(window->Scene()->Focused(), parts::textSearch(w));
  parts::textSearch(w)->SetText("x.y_z");
  // Setting page 4 beforehand shows that a search from Return starts again at page 0.
  w.SetOnlinePage(4);
  window->Scene()->KeyPress(13);
  EXPECT_TRUE(service.Searches().empty());  // on release, not on press
  window->Scene()->KeyRelease(13);
  ASSERT_TRUE(Answered());
  ASSERT_EQ(service.Searches().size(), 1u);
  EXPECT_EQ(LastSearch(), std::string(kTarget) + "x.y_z&page=0");
  EXPECT_EQ(w.OnlinePage(), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(ClicksOf("btnOL", 1), 1u);
  // Other keys do nothing.
  for (uint16_t key : {uint16_t(32), uint16_t(27), uint16_t('M'), uint16_t(9)}) {
    // Space, Escape, M and Tab are each pressed and released, and none of them sends a search.
    window->Scene()->KeyPress(key);
    window->Scene()->KeyRelease(key);
  }
  EXPECT_EQ(service.Searches().size(), 1u);
}

TEST_F(OnlineSearch, MouseUpInTheBoxSelectsAllItsText) {
  TunitMain& w = OpenOnline();
  // For each mouse button the selection is first cut to one character, so only the mouse-up can
  // have selected the whole text.
  for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
    parts::textSearch(w)->SetText("周杰伦 七里香");
    parts::textSearch(w)->SetSelection(1, 1);
    const QPointF p = At(parts::textSearch(w));
    window->Scene()->PointerDown(p, b);
    window->Scene()->PointerUp(p, b);
    EXPECT_EQ(parts::textSearch(w)->SelStart(), 0) << b;
    EXPECT_EQ(parts::textSearch(w)->SelText(), "周杰伦 七里香") << b;
  }
  // Selecting text never sends a search.
  EXPECT_TRUE(service.Searches().empty());
}

TEST_F(OnlineSearch, HoverMovesTheRowButtonAndEmptySpaceOnlyResetsTheCursor) {
  TunitMain& w = OpenOnline();
  Search(parts::btnOL(w));
  ASSERT_EQ(Rows(), 3);
  auto over = [&](int i) { return At(OLRow(i)); };
  // Moving over a row selects it, sets the hand cursor, and shows its olloubtn while hiding the
  // one shown before.
  window->Scene()->PointerMove(over(1));
  EXPECT_EQ(parts::OLListBox(w)->Cursor(), crHandPoint);
  EXPECT_EQ(parts::OLListBox(w)->Selected(), OLRow(1));
  EXPECT_TRUE(LouVisible(1));
  window->Scene()->PointerMove(over(2));
  EXPECT_FALSE(LouVisible(1));
  EXPECT_TRUE(LouVisible(2));
  EXPECT_EQ(parts::OLListBox(w)->Selected(), OLRow(2));
  // Below the last row.
  const QPointF empty = At(parts::OLListBox(w)) + QPointF(0, 100);
  window->Scene()->PointerMove(empty);
  // Empty space changes only the cursor; the selection and the shown button stay on row 2.
  EXPECT_EQ(parts::OLListBox(w)->Cursor(), crDefault);
  EXPECT_TRUE(LouVisible(2));
  EXPECT_EQ(parts::OLListBox(w)->Selected(), OLRow(2));
  // Only the first visible one is hidden by the walk.
  OLRow(0)->FindBinding("olloubtn")->SetVisible(true);
  window->Scene()->PointerMove(over(1));
  EXPECT_FALSE(LouVisible(0));
  EXPECT_TRUE(LouVisible(1));
  EXPECT_TRUE(LouVisible(2));
}

TEST_F(OnlineSearch, AnswersThatAreNotAListAddNothing) {
  // Builds an answer with the given status code, an arbitrary reason phrase and the given body.
  auto status = [](int code, std::string body) {
    CannedAnswer a = CannedAnswer::Ok(std::move(body));
    a.status = code;
    a.reason = "Whatever";
    return a;
  };
  std::string huge = SongList(2000);
  // Padding with spaces keeps the JSON valid while pushing the body at least 10 bytes past
  // kMaxJsonAnswerBytes, so only the size limit can reject it.
  huge.resize(std::max(huge.size(), size_t(kMaxJsonAnswerBytes) + 10), ' ');
  const struct {
    const char* what;
    CannedAnswer answer;
    bool failed;  // the request failed: the handler ends with the client's failure
  } cases[] = {
      {"500 with a list", status(500, SongList(19)), true},
      {"404", status(404, ""), true},
      {"HTML", CannedAnswer::Ok("<html><body>Service unavailable</body></html>"), false},
      {"empty", CannedAnswer::Ok(""), false},
      {"cut short", CannedAnswer::Ok(SongList(19).substr(0, 300)), false},
      {"huge", CannedAnswer::Ok(huge), true},
      {"deep", CannedAnswer::Ok("{\"songList\":[" + std::string(100000, '[') + "]}"), false},
      {"songList an object", CannedAnswer::Ok("{\"songList\":" + SongJson(1) + "}"), false},
      {"songList a number", CannedAnswer::Ok("{\"songList\":19}"), false},
      {"a bare array", CannedAnswer::Ok("[" + SongJson(1) + "]"), false},
      {"GBK text", CannedAnswer::Ok("{\"songList\":[{\"name\":\"\xC6\xDF\xC0\xEF\"}]}"), false},
  };
  TunitMain& w = OpenOnline();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a full 19-row page, so an emptied list and a disabled next button are
    // the bad answer's doing.
    service.AnswerSearch(SongList(19));
    Search(parts::btnOL(w));
    ASSERT_EQ(Rows(), 19);
    // The case's answer is returned for every request until the next case resets it.
    service.AnswerSearch([&](const RecordedRequest&) { return c.answer; });
    // The same again, with the failure that reaches the application's handler.
    failures.clear();
    // The handler is called directly so its exception reaches the handler set in OpenOnline.
    // Failing cases must leave exactly one EHttpError there, and the others none.
    w.btnOLClick(nullptr);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(FailedWithHttpError(), c.failed);
    EXPECT_EQ(failures.size(), c.failed ? 1u : 0u);
    EXPECT_EQ(Rows(), 0);
    // After a bad answer hasMore stays true, while next and previous are both disabled.
    EXPECT_TRUE(w.OnlineHasMore());
    EXPECT_FALSE(parts::btnOLnext(w)->Enabled());
    EXPECT_FALSE(parts::btnOLper(w)->Enabled());
    // Through the scene the failure ends in the application's handler.
    Search(parts::btnOL(w));
    EXPECT_EQ(Rows(), 0);
  }
  // A failed next page keeps the page advanced and previous enabled.
  service.AnswerSearch(SongList(19));
  Search(parts::btnOL(w));
  // Page 1 is answered with 503 and an empty body.
  service.AnswerSearch([&](const RecordedRequest&) { return status(503, ""); });
  Search(parts::btnOLnext(w));
  // The page stays advanced to 1 although its answer failed, and both buttons stay enabled.
  EXPECT_EQ(w.OnlinePage(), 1);
  EXPECT_TRUE(parts::btnOLper(w)->Enabled());
  EXPECT_TRUE(parts::btnOLnext(w)->Enabled());
  EXPECT_EQ(Rows(), 0);
}

TEST_F(OnlineSearch, DeadOrSilentServiceLeavesTheListEmptyWithinTheTimeLimit) {
  TunitMain& w = OpenOnline();
  Search(parts::btnOL(w));
  ASSERT_EQ(Rows(), 3);

  // Nothing listens.
  testsupport::ClosedPort closed;
  // Pointing the search host at a port where nothing listens makes the connection itself fail.
  TOnlineSettings s = OnlineSettings();
  s.SearchHost = QString::fromStdString(closed.HostPort());
  SetOnlineSettings(s);
  failures.clear();
  w.btnOLClick(nullptr);
  ASSERT_TRUE(Answered());
  EXPECT_TRUE(FailedWithHttpError());
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(w.OnlineHasMore());

  // Accepts, reads the request and never answers: the client's time limit ends it.
  service.Use(500, 1000);
  service.AnswerSearch(SongList(3));
  Search(parts::btnOL(w));
  ASSERT_EQ(Rows(), 3);
  // A silent answer means the service takes the request but never replies.
  service.AnswerSearch([](const RecordedRequest&) {
    CannedAnswer a;
    a.silent = true;
    return a;
  });
  // The elapsed time shows the client gives up well before 4000 ms.
  QElapsedTimer t;
  t.start();
  Search(parts::btnOL(w));
  EXPECT_LT(t.elapsed(), 4000);  // the server would hold it for 5 s
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(w.OnlineHasMore());
  EXPECT_FALSE(parts::btnOLnext(w)->Enabled());

  // The window answers again at once.
  service.AnswerSearch(SongList(19));
  // After the timeout the next search is answered normally, and a full page enables next again.
  Search(parts::btnOL(w));
  EXPECT_EQ(Rows(), 19);
  EXPECT_TRUE(parts::btnOLnext(w)->Enabled());

  // No search host set: the request fails the same way.
  s.SearchHost.clear();
  // s still holds the closed port's host from above, now cleared, with all other settings as read
  // then.
  SetOnlineSettings(s);
  failures.clear();
  w.btnOLClick(nullptr);
  ASSERT_TRUE(Answered());
  EXPECT_TRUE(FailedWithHttpError());
  EXPECT_EQ(Rows(), 0);
}
