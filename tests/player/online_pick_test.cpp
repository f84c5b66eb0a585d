// Picking an online result: the song is appended to the local list and handed to the store,
// the now-playing page comes up and its stream plays from the service on 127.0.0.1. Bad
// durations and addresses that are not web addresses play nothing.
#include "OnlineService.h"
#include "PlayerFixture.h"
#include "WindowParts.h"

#include "platform/bass/bass.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <nlohmann/json.hpp>
#include <string>

using testsupport::CannedAnswer;
using testsupport::RecordedRequest;

namespace {

// The service path that serves the encoded tone; every result address built by Song points here,
// and SongRequests counts requests made to it.
const char kSongPath[] = "/songs/tone.mp3";

// One entry of the service's search answer, every field a string as the JSON carries it, so a
// duration such as "0:04" or "4:x5" reaches the window unparsed.
struct Result {
  std::string name, singer, duration, album, mp3;
};

// Dumping a JSON string gives a quoted literal with escapes, so quotes, non-ASCII text and NUL
// characters in a name reach the answer intact.
std::string Json(const std::string& s) { return nlohmann::json(s).dump(); }

// Builds {"songList":[...]} with each result's five fields in a fixed order; the comma goes only
// between entries, so an empty vector gives an empty array.
std::string Answer(const std::vector<Result>& results) {
  std::string list;
  for (const Result& r : results) {
    if (!list.empty()) list += ",";
    list += "{\"name\":" + Json(r.name) + ",\"singer\":" + Json(r.singer) +
            ",\"duration\":" + Json(r.duration) + ",\"album\":" + Json(r.album) +
            ",\"mp3\":" + Json(r.mp3) + "}";
  }
  return "{\"songList\":[" + list + "]}";
}

// A few seconds of tone encoded as MP3 by the ffmpeg command line.
QByteArray ToneMp3(const QString& dir) {
  // Written into the given directory and left there; the address test relies on this file existing
  // under Path("home").
  const QString out = dir + "/tone.mp3";
  QProcess ffmpeg;
  // Four seconds of a 440 Hz sine, which is why Song's duration is "0:04" and stored songs expect
  // s_ltime 4.
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=4", "-c:a", "libmp3lame", "-b:a",
                          "128k", out});
  // A run longer than 30 s or a nonzero exit returns an empty array, which SetUp's ASSERT_FALSE
  // turns into a test failure.
  if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
  QFile f(out);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class OnlinePick : public PlayerFixture {
 protected:
  // The service is put to use before the tone is made and served, so every test starts with the
  // song path answering with real MP3 bytes.
  void SetUp() override {
    PlayerFixture::SetUp();
    service.Use();
    mp3 = ToneMp3(Path("home"));
    ASSERT_FALSE(mp3.isEmpty());
    service.Serve(kSongPath, mp3.toStdString());
  }

  // The window on the online page showing the results of one search.
  TunitMain& Search(const std::vector<Result>& results) {
    // The answer is set before the window opens so that the search started by btnOL sees it; the
    // wait allows 15 s for the online search to finish.
    service.AnswerSearch(Answer(results));
    TunitMain& w = Open();
    Click(parts::btnSearch(w));
    Click(parts::btnOL(w));
    EXPECT_TRUE(WaitFor([&] { return !w.OnlineSearchPending(); }, 15000));
    EXPECT_EQ(parts::OLListBox(w)->Count(), int(results.size()));
    return w;
  }
  // By default a well-formed result: duration "0:04" and an address on the local service.
  Result Song(const std::string& name = "七里香") const {
    return {name, "周杰伦", "0:04", "七里香 专辑", service.Url(kSongPath)};
  }
  // Presses and releases at the item's position without a move, with the button chosen by the
  // caller so a right press can be tried.
  void Pick(int i, TMouseButton b = mbLeft) {
    const QPointF p = At(parts::OLListBox(*window)->ListItems(i));
    window->Scene()->PointerDown(p, b);
    window->Scene()->PointerUp(p, b);
  }
  // Sorted by add time ascending, so the most recently added record is last.
  TSongList Stored() const { return ListSongs(soAddTimeAsc); }
  // Polls up to 5 s for at least n records, since a pick hands the song to the store without
  // waiting for it.
  bool WaitStored(size_t n) {
    return WaitFor([&] { return Stored().size() >= n; }, 5000);
  }
  size_t SongRequests() const { return service.Targets(kSongPath).size(); }
  bool Playing() const { return PlayerEngine && PlayerEngine->EngineState() == esPlaying; }
  // Counts the service's recorded clicks whose name matches; each comparison adds 0 or 1.
  size_t ClicksOf(const std::string& name) const {
    size_t n = 0;
    for (const auto& c : service.Clicks()) n += c == name;
    return n;
  }

  OnlineService service;
  QByteArray mp3;
};

TEST_F(OnlinePick, PickedResultIsAppendedStoredAndPlaysItsStream) {
  TTSL local;
  local.s_title = "local";
  local.s_path = Path("home") + "/local.mp3";
  {
    TSongList one;
    one.push_back(std::make_unique<TTSL>(local));
    InsertSongs(one);
  }
  TunitMain& w = Search({Song("other"), Song()});
  ASSERT_EQ(w.RowCount(), 1);
  // A page number set before the pick, checked afterwards to show the pick leaves the online
  // page's state alone.
  w.SetOnlinePage(3);  // the online page's state is left as it was
  const bool nextBefore = parts::btnOLnext(w)->Enabled();
  // Minute stamps in yyMMddHHmm form taken around the pick; s_addtime must fall between them.
  const int64_t before = QDateTime::currentDateTime().toString("yyMMddHHmm").toLongLong();

  Pick(1);

  const int64_t after = QDateTime::currentDateTime().toString("yyMMddHHmm").toLongLong();
  ASSERT_EQ(w.RowCount(), 2);
  TvxListBoxItem* row = w.Row(1);
  EXPECT_EQ(row->Binding("title"), "七里香");
  EXPECT_EQ(row->Binding("songer"), "周杰伦");
  // Before the store answers, the new row carries the stream address as its tag string; its
  // numeric tag later becomes the record's id.
  EXPECT_EQ(row->TagString(), QString::fromStdString(service.Url(kSongPath)));
  EXPECT_EQ(CurConfig->now_psi, 1);
  EXPECT_TRUE(parts::OLListBox(w)->Enabled());
  EXPECT_FALSE(parts::RectangleOL(w)->Visible());
  EXPECT_FALSE(parts::LayoutTopcenterSearch(w)->Visible());
  EXPECT_TRUE(parts::RectanglePlay(w)->Visible());
  EXPECT_TRUE(parts::RectanglePlay(w)->Enabled());
  EXPECT_FLOAT_EQ(parts::RectanglePlay(w)->Opacity(), 1);
  EXPECT_EQ(parts::RectanglePlay(w)->Position().X, 0);
  EXPECT_EQ(parts::OLListBox(w)->Count(), 2);
  EXPECT_EQ(w.OnlinePage(), 3);
  EXPECT_EQ(parts::btnOLnext(w)->Enabled(), nextBefore);

  ASSERT_TRUE(WaitFor([&] { return Playing(); }, 8000));
  EXPECT_GE(SongRequests(), 1u);
  EXPECT_EQ(parts::vxtxtSongName(w)->Text(), "七里香");

  ASSERT_TRUE(WaitStored(2));
  const TSongList songs = Stored();
  ASSERT_EQ(songs.size(), 2u);
  const TTSL& s = *songs[1];
  EXPECT_EQ(s.s_title, "七里香");
  EXPECT_EQ(s.s_singer, "周杰伦");
  EXPECT_EQ(s.s_artist, "七里香 专辑");
  EXPECT_EQ(s.s_url, QString::fromStdString(service.Url(kSongPath)));
  // An online song keeps its address in s_url and has no file path.
  EXPECT_TRUE(s.s_path.isEmpty());
  // "0:04" read as minutes and seconds gives 4.
  EXPECT_EQ(s.s_ltime, 4);
  EXPECT_GE(s.s_addtime, before);
  EXPECT_LE(s.s_addtime, after);
  EXPECT_EQ(s.s_nowplaytime, 0);
  EXPECT_TRUE(WaitFor([&] { return w.Row(1)->Tag() == s.s_id; }, 3000));
  EXPECT_TRUE(WaitFor([&] { return ClicksOf("OLListBox") == 1; }, 3000));
  Shot("online_pick_playing");
}

// Two held records, the first sharing title, album and singer with the result though its address
// differs.
TEST_F(OnlinePick, SameResultTwiceGivesTwoRowsAndOneRecord) {
  // The store holds the song already, under an id below the highest.
  TSongList held;
  for (const char* title : {"七里香", "another"}) {
    auto s = std::make_unique<TTSL>();
    s->s_title = title;
    s->s_artist = "七里香 专辑";
    s->s_singer = "周杰伦";
    s->s_url = "http://old/address.mp3";
    held.push_back(std::move(s));
  }
  const std::vector<TSongId> ids = InsertSongs(held);
  ASSERT_EQ(ids.size(), 2u);
  TunitMain& w = Search({Song()});
  ASSERT_EQ(w.RowCount(), 2);

  auto backColor = [&](int i) {
    return w.Row(i)->FindBinding<TvxShape>("backcolor")->Fill().Color();
  };
  for (int pick = 0; pick < 2; ++pick) {
    // Back to the online page through the list page, as the user goes.
    if (pick) {
      Click(parts::btnReturn(w));
      Click(parts::btnSearch(w));
      ASSERT_TRUE(parts::RectangleOL(w)->Visible());
    }
    const size_t requested = SongRequests();
    Pick(0);
    // Two held rows, so the first pick lands at index 2 and the second at 3, each becoming
    // current.
    ASSERT_EQ(w.RowCount(), 3 + pick);
    EXPECT_EQ(CurConfig->now_psi, 2 + pick);
    EXPECT_TRUE(parts::OLListBox(w)->Enabled());
    // The first song plays when the second is picked: its row is unmarked, the new one
    // marked, and the stream is asked for again.
    EXPECT_TRUE(WaitFor([&] { return Playing() && SongRequests() > requested; }, 8000));
    EXPECT_EQ(backColor(2 + pick), vgColorFromText("#FF808080"));
    if (pick) {
      // The top byte is alpha: zero means the earlier row is no longer marked.
      EXPECT_EQ(TAlphaColor(backColor(2)) >> 24, 0u);
    }
  }
  // Both rows end with the id the store keeps the song under.
  EXPECT_TRUE(WaitFor([&] { return w.Row(2)->Tag() == ids[0] && w.Row(3)->Tag() == ids[0]; },
                      5000))
      << w.Row(2)->Tag() << " " << w.Row(3)->Tag();
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(OnlinePick, RightClickOrClickBelowTheRowsDoesNothing) {
  TunitMain& w = Search({Song()});
  // Neither a right press on a row nor a press below all rows adds a row or leaves the online
  // page.
  Pick(0, mbRight);
  const QPointF below = At(parts::OLListBox(w)) + QPointF(0, 100);
  window->Scene()->PointerDown(below);
  window->Scene()->PointerUp(below);
  EXPECT_EQ(w.RowCount(), 0);
  EXPECT_TRUE(parts::RectangleOL(w)->Visible());
  EXPECT_TRUE(parts::OLListBox(w)->Enabled());
  // A pick afterwards still counts once.
  Pick(0);
  EXPECT_EQ(w.RowCount(), 1);
  EXPECT_TRUE(WaitFor([&] { return ClicksOf("OLListBox") == 1; }, 3000));
  EXPECT_EQ(ClicksOf("OLListBox"), 1u);
}

TEST_F(OnlinePick, UnreadableDurationKeepsTheRowButStoresAndPlaysNothing) {
  std::vector<Result> results;
  // None of these is minutes and seconds: no colon, a letter, empty, negative, or a dot.
  for (const char* d : {"405", "4:x5", "", "-1:05", "4.05"}) {
    Result r = Song(std::string("bad ") + d);
    r.duration = d;
    results.push_back(r);
  }
  TunitMain& w = Search(results);
  for (int i = 0; i < int(results.size()); ++i) {
    SCOPED_TRACE(results[size_t(i)].duration);
    Pick(i);
    ASSERT_EQ(w.RowCount(), i + 1);
    EXPECT_EQ(w.Row(i)->Binding("title"), QString::fromStdString(results[size_t(i)].name));
    // With each bad pick the current index stays 0 and the online page stays up, though a row is
    // added.
    EXPECT_EQ(CurConfig->now_psi, 0);
    EXPECT_TRUE(parts::OLListBox(w)->Enabled());
    EXPECT_TRUE(parts::RectangleOL(w)->Visible());
    EXPECT_FALSE(parts::RectanglePlay(w)->Visible());
  }
  // A good pick after them is stored alone and plays.
  Result good = Song();
  // A new answer, then the same window's btnOL searches again without reopening.
  service.AnswerSearch(Answer({good}));
  Click(parts::btnOL(w));
  ASSERT_TRUE(WaitFor([&] { return !w.OnlineSearchPending(); }, 15000));
  Pick(0);
  ASSERT_TRUE(WaitStored(1));
  EXPECT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0]->s_title, "七里香");
  // Five rows from the bad picks come first, so the good pick is row 5.
  EXPECT_EQ(CurConfig->now_psi, int(results.size()));
  EXPECT_TRUE(WaitFor([&] { return Playing(); }, 8000));
}

TEST_F(OnlinePick, AddressThatIsNotAWebAddressIsNeverOpened) {
  const QString localFile = Path("home") + "/tone.mp3";  // exists: ToneMp3 wrote it
  ASSERT_TRUE(QFile::exists(localFile));
  const std::string local = localFile.toStdString();
  const std::vector<std::string> addresses = {
      local, "file://" + local, "ftp://127.0.0.1/tone.mp3", "tone.mp3",
      "http:" + local, "HTTPS:" + local, ""};
  std::vector<Result> results;
  for (const std::string& a : addresses) {
    Result r = Song("r");
    r.mp3 = a;
    results.push_back(r);
  }
  TunitMain& w = Search(results);
  // The results are listed as the service gave them.
  ASSERT_EQ(parts::OLListBox(w)->Count(), int(addresses.size()));
  for (int i = 0; i < int(addresses.size()); ++i) {
    SCOPED_TRACE(addresses[size_t(i)]);
    EXPECT_EQ(parts::OLListBox(w)->ListItems(i)->Binding("url"),
              QString::fromStdString(addresses[size_t(i)]));
    Pick(i);
    // Unlike a bad duration, a refused address adds no row at all.
    EXPECT_EQ(w.RowCount(), 0);
    EXPECT_TRUE(parts::OLListBox(w)->Enabled());
    EXPECT_TRUE(parts::RectangleOL(w)->Visible());
  }
  // Half a second gives any wrongly started playback time to show; the engine must remain stopped
  // and the service unasked.
  Run(0.5);
  EXPECT_NE(PlayerEngine->EngineState(), esPlaying);
  EXPECT_EQ(PlayerEngine->EngineState(), esStopped);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(SongRequests(), 0u);

  // Were such an address played, the audio library would open no other protocol.
  const std::string others[] = {"file://" + local, "ftp://127.0.0.1/tone.mp3",
                                "rtsp://127.0.0.1/tone.mp3", "data:audio/mpeg;base64,AAAA"};
  for (const std::string& a : others) {
    SCOPED_TRACE(a);
    // A zero handle together with a set error code shows the library refused the address.
    EXPECT_EQ(BASS_StreamCreateURL(a.c_str(), 0, 0, nullptr, nullptr), 0u);
    EXPECT_NE(BASS_ErrorGetCode(), BASS_OK);
  }
  const std::string web = service.Url(kSongPath);
  // The service's own http address does open, so the refusals above are not a broken setup.
  const HSTREAM stream = BASS_StreamCreateURL(web.c_str(), 0, 0, nullptr, nullptr);
  EXPECT_NE(stream, 0u);
  BASS_StreamFree(stream);
}

// Sorting by singer descending would put Z first; the test checks the picked song still goes last,
// at index 3.
TEST_F(OnlinePick, NewRowIsLastInAnyOrderAndEmptyTextsStayEmptyInTheStore) {
  TTSC* c = LoadConfig();
  c->sort = soSingerDesc;
  SaveConfig(c);
  TSongList held;
  for (const char* singer : {"A", "Z", "M"}) {
    auto s = std::make_unique<TTSL>();
    s->s_title = QString("t") + singer;
    s->s_singer = singer;
    s->s_path = "/music/" + s->s_title + ".mp3";
    held.push_back(std::move(s));
  }
  InsertSongs(held);
  Result blank = Song();
  blank.name.clear();
  blank.singer.clear();
  blank.album.clear();
  TunitMain& w = Search({blank});
  ASSERT_EQ(w.RowCount(), 3);
  // An empty name shows as "-" in the results, while the play list row shows "未知歌曲" and "未知歌手".
  EXPECT_EQ(parts::OLListBox(w)->ListItems(0)->Binding("oltitle"), "-");
  Pick(0);
  ASSERT_EQ(w.RowCount(), 4);
  EXPECT_EQ(CurConfig->now_psi, 3);
  EXPECT_EQ(w.Row(3)->Binding("title"), "未知歌曲");
  EXPECT_EQ(w.Row(3)->Binding("songer"), "未知歌手");
  ASSERT_TRUE(WaitStored(4));
  bool found = false;
  for (const auto& s : Stored()) {
    // The picked song is the only record with an address; its empty texts must stay empty rather
    // than take the placeholders.
    if (!s->s_url.isEmpty()) {
      found = true;
      EXPECT_TRUE(s->s_title.isEmpty());
      EXPECT_TRUE(s->s_singer.isEmpty());
      EXPECT_TRUE(s->s_artist.isEmpty());
      EXPECT_TRUE(WaitFor([&] { return w.Row(3)->Tag() == s->s_id; }, 3000));
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(WaitFor([&] { return Playing(); }, 8000));
}

// A NUL cannot be stored in the table's SQL text: the song is stored without it, every other
// character kept, and a second pick of it finds the record.
TEST_F(OnlinePick, NulInNameOrSingerIsLeftOutOfTheStoredSong) {
  const std::string nul(1, '\0');
  // Title has NULs in the middle and at the end, with a quote between them.
  Result r = Song("七" + nul + "里香'" + nul);
  r.singer = nul + "周杰伦 " + nul + "x";
  r.album = "专" + nul + "辑";
  TunitMain& w = Search({r});
  for (int pick = 0; pick < 2; ++pick) {
    if (pick) {
      Click(parts::btnReturn(w));
      Click(parts::btnSearch(w));
      ASSERT_TRUE(parts::RectangleOL(w)->Visible());
    }
    Pick(0);
    ASSERT_EQ(w.RowCount(), pick + 1);
    // The second pick must find the stored record, so the store still holds one song.
    ASSERT_TRUE(WaitStored(1));
  }
  const TSongList songs = Stored();
  ASSERT_EQ(songs.size(), 1u);
  const TTSL& s = *songs[0];
  // Only the NULs are removed; the quote and the space stay.
  EXPECT_EQ(s.s_title, "七里香'");
  EXPECT_EQ(s.s_singer, "周杰伦 x");
  EXPECT_EQ(s.s_artist, "专辑");
  EXPECT_EQ(s.s_url, QString::fromStdString(r.mp3));
  EXPECT_EQ(s.s_ltime, 4);
  EXPECT_TRUE(WaitFor([&] { return w.Row(0)->Tag() == s.s_id && w.Row(1)->Tag() == s.s_id; },
                      5000))
      << w.Row(0)->Tag() << " " << w.Row(1)->Tag();
  EXPECT_TRUE(WaitFor([&] { return Playing(); }, 8000));
}
