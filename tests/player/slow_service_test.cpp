// A music-search service that answers late or never holds nothing of the window: events
// posted meanwhile are handled at once, a later search's answer is the one shown, and a
// song that ends meanwhile is followed by the next one.
#include "OnlineService.h"
#include "PlaybackFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxHudTextBox.h"

#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QTimer>

using testsupport::CannedAnswer;
using testsupport::RecordedRequest;

namespace {

std::string SongList(int n, int first) {
  std::string list;
  for (int i = first; i < first + n; ++i) {
    const std::string k = std::to_string(i);
    list += (i > first ? "," : "") + std::string("{\"name\":\"song") + k +
            "\",\"singer\":\"singer" + k + "\",\"duration\":\"4:00\",\"mp3\":\"http://m/" + k +
            ".mp3\"}";
  }
  return "{\"songList\":[" + list + "]}";
}

// The service holds a silent request this long before it lets it go.
constexpr qint64 kSilentMs = 5000;

}  // namespace

class SlowService : public PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    // The client's own limit lies past the service's silence.
    service.Use(500, 8000);
    // A query "silent" is never answered; any other gets a page of 19 from 100.
    service.AnswerSearch([](const RecordedRequest& r) {
      if (r.target.find("query=silent&") != std::string::npos) {
        CannedAnswer a;
        a.silent = true;
        return a;
      }
      return CannedAnswer::Ok(SongList(19, 100));
    });
  }

  // ms until an event posted now is handled.
  qint64 PostedEventDelay() {
    bool handled = false;
    QElapsedTimer t;
    t.start();
    QTimer::singleShot(0, [&] { handled = true; });
    EXPECT_TRUE(WaitFor([&] { return handled; }, int(kSilentMs)));
    return t.elapsed();
  }
  void SearchFor(const QString& text) {
    parts::textSearch(*window)->SetText(text);
    Click(parts::btnOL(*window));
  }

  OnlineService service;
};

TEST_F(SlowService, ASilentSearchLeavesTheWindowAnsweringAndTheLaterAnswerShown) {
  TunitMain& w = OpenWith(Tones(1, 1), 1001);
  Click(parts::btnSearch(w));
  std::vector<std::exception_ptr> failures;
  platform::SetApplicationExceptionHandler([&](std::exception_ptr e) { failures.push_back(e); });

  QElapsedTimer sinceSilent;
  SearchFor("silent");
  sinceSilent.start();
  ASSERT_TRUE(service.server.WaitForRequests(service.Searches().size() + 1,
                                             std::chrono::milliseconds(kSilentMs)));
  EXPECT_TRUE(w.OnlineSearchPending());
  const qint64 delay = PostedEventDelay();
  RecordProperty("posted_event_ms", int(delay));
  // Far below the service's silence: the window did not wait for it.
  EXPECT_LT(delay, 1000);
  // A click meanwhile is handled too: the page goes back to the list.
  Click(parts::btnReturn(w));
  EXPECT_TRUE(WaitFor([&] { return parts::RectangleList(w)->Visible(); }, 3000));
  Click(parts::btnSearch(w));
  EXPECT_LT(sinceSilent.elapsed(), kSilentMs) << "the silent request is still out";

  // A later search replaces the silent one; its answer is what the list shows.
  SearchFor("later");
  ASSERT_TRUE(WaitFor([&] { return !w.OnlineSearchPending(); }, int(kSilentMs)));
  ASSERT_EQ(parts::OLListBox(w)->Count(), 19);
  EXPECT_EQ(parts::OLListBox(w)->ListItems(0)->Binding("oltitle"), "song100-singer100");
  EXPECT_TRUE(parts::btnOLnext(w)->Enabled());
  EXPECT_EQ(w.OnlineAnswers(), 1u);

  // The silent one ends with a failure at last, which is dropped with its answer.
  ASSERT_TRUE(WaitFor([&] { return w.OnlineAnswers() == 2; }, 20000));
  EXPECT_EQ(parts::OLListBox(w)->Count(), 19);
  EXPECT_EQ(parts::OLListBox(w)->ListItems(0)->Binding("oltitle"), "song100-singer100");
  EXPECT_TRUE(failures.empty());
}

TEST_F(SlowService, ASongEndingDuringASilentSearchIsFollowedByTheNextAtOnce) {
  TunitMain& w = OpenWith(Tones(2, 1.5), 1001);
  const size_t before = Count("event 1002");
  Choose(0);
  ASSERT_TRUE(WaitPlaying(before));
  Click(parts::btnSearch(w));
  SearchFor("silent");
  ASSERT_TRUE(service.server.WaitForRequests(service.Searches().size(),
                                             std::chrono::milliseconds(kSilentMs)));
  QElapsedTimer sinceSilent;
  sinceSilent.start();

  // The first song ends while the request is out.
  auto finished = [&] {
    size_t n = 0;
    for (const auto& e : events) n += e.rfind("finish", 0) == 0;
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return finished() > 0; }, 5000));
  QElapsedTimer sinceEnd;
  sinceEnd.start();
  ASSERT_TRUE(WaitPlaying(before + 1, 5000));
  const qint64 gap = sinceEnd.elapsed();
  RecordProperty("next_song_ms", int(gap));
  EXPECT_TRUE(w.OnlineSearchPending());
  EXPECT_LT(sinceSilent.elapsed(), kSilentMs) << "the silent request is still out";
  EXPECT_EQ(CurConfig->now_psi, 1);
  // A tick of the engine with slack for a loaded machine, far below the silence.
  EXPECT_LT(gap, 1000);
}

TEST_F(SlowService, ClosingSavesAndHidesFirstThenLetsTheCloseStatisticEndWithinItsLimit) {
  testsupport::RecordingServer silentStats([](const RecordedRequest&) {
    CannedAnswer a;
    a.silent = true;
    return a;
  });
  TOnlineSettings s = OnlineSettings();
  s.StatsHost = QString::fromStdString(silentStats.HostPort());
  s.TimeoutMs = 1500;
  SetOnlineSettings(s);
  TunitMain& w = Open();
  w.show();
  ASSERT_TRUE(WaitFor([&] { return w.isVisible(); }));
  CurConfig->con_volv = 37;

  bool sawClose = false, hidden = false, trayHidden = false;
  std::string storedVolume;
  QTimer::singleShot(0, [&] {
    // Runs while the close waits for the statistic.
    sawClose = WaitFor([&] {
      for (const auto& r : silentStats.Requests())
        if (r.body == "oper=close") return true;
      return false;
    }, 3000);
    hidden = !w.isVisible();
    trayHidden = !w.TrayIcon()->isVisible();
    platform::TSQLiteDatabase db(DatabasePath());
    storedVolume = db.GetTable("select con_volv from quavel_config")->FieldAsString("con_volv");
    w.close();  // a second request while it waits is ignored
  });
  QElapsedTimer t;
  t.start();
  w.close();
  const qint64 took = t.elapsed();
  EXPECT_TRUE(sawClose);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(trayHidden);
  EXPECT_EQ(storedVolume, "37");
  // The client's limit ended the exchange; the close did not wait past it and its guard.
  EXPECT_LT(took, s.TimeoutMs + 2000 + 3000);
  RecordProperty("close_ms", int(took));
}
