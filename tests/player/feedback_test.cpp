// The suggestion pop-up posts what the boxes hold to a web site on 127.0.0.1 and keeps the
// texts between openings; the artist picture opens the web site's host in the browser.
#include "PlayListFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxImage.h"
#include "platform/scene/controls/TvxHudTextBox.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Every URL handed to the catcher, in the order the desktop passed them; the test reads only the
  // count and the entries.
  QList<QUrl> urls;
 public slots:
  // The slot's name must match the "open" given to setUrlHandler, because the desktop services
  // call the handler by that method name.
  void open(const QUrl& url) { urls << url; }
};

}  // namespace

class Feedback : public PlayListFixture {
 protected:
  // Keeps only the server's requests to kSuggestPath and turns each body into its form fields, in
  // arrival order, so index 0 is the first post sent.
  std::vector<testsupport::Fields> Suggestions() const {
    std::vector<testsupport::Fields> out;
    for (const auto& r : server.Requests())
      if (r.target == kSuggestPath) out.push_back(testsupport::FormFieldsOf(r.body));
    return out;
  }
  void Suggest(bool send) {
    // The answer is set up before the click, so the OK or cancel button is pressed once the
    // suggestion pop-up opens.
    AnswerNext(parts::suggestPop(*window), send ? parts::btnSOK(*window) : parts::btnSCancer(*window));
    Click(parts::btnSuggest(*window));
  }
};

TEST_F(Feedback, ASuggestionPostsTheBoxesAsTheyStandAndKeepsThemForNextTime) {
  UseServer();
  TunitMain& w = Open();
  // Untouched boxes send their prompts.
  Suggest(true);
  // The post reaches the server asynchronously, so the count is polled rather than checked at
  // once.
  ASSERT_TRUE(WaitFor([&] { return Suggestions().size() == 1; }));
  const testsupport::Fields prompts = {{"email", "%E9%82%AE%E7%AE%B1"},
                                       {"content", "%E5%BB%BA%E8%AE%AE"}};
  EXPECT_EQ(Suggestions()[0], prompts);

  parts::HudTextBoxMail(w)->SetText("me@example.com");
  parts::HudTextBoxSuggest(w)->SetText("好 & more");
  Suggest(false);
  // Settling gives a wrongly sent post time to arrive before the count is checked.
  Settle(200);
  EXPECT_EQ(Suggestions().size(), 1u) << "cancelling sends nothing";
  EXPECT_EQ(parts::HudTextBoxSuggest(w)->Text(), "好 & more");

  Suggest(true);
  ASSERT_TRUE(WaitFor([&] { return Suggestions().size() == 2; }));
  const testsupport::Fields typed = {{"email", "me@example.com"},
                                     {"content", "%E5%A5%BD%20%26%20more"}};
  EXPECT_EQ(Suggestions()[1], typed);
  EXPECT_EQ(parts::HudTextBoxMail(w)->Text(), "me@example.com");

  // An empty box is left out of the post.
  parts::HudTextBoxMail(w)->SetText("");
  Suggest(true);
  ASSERT_TRUE(WaitFor([&] { return Suggestions().size() == 3; }));
  const testsupport::Fields contentOnly = {{"content", "%E5%A5%BD%20%26%20more"}};
  EXPECT_EQ(Suggestions()[2], contentOnly);
  // No request body of any target names the suggest button, while the artist picture's clicks are
  // reported by name below.
  for (const auto& r : server.Requests()) EXPECT_EQ(r.body.find("btnSuggest"), std::string::npos);
}

TEST_F(Feedback, TheArtistPictureOpensTheSitesHost) {
  UseServer();
  UrlCatcher catcher;
  // Routes every http URL the program opens to the catcher instead of a real browser.
  QDesktopServices::setUrlHandler("http", &catcher, "open");
  TunitMain& w = OpenWith(Tones(1, 30), 1001);
  w.Scene()->UpdateScene();
  // Clicking the first row switches to the play page, where the artist picture lives.
  w.Scene()->Click(At(w.Row(0)));
  ASSERT_TRUE(parts::RectanglePlay(w)->Visible());
  w.Scene()->UpdateScene();
  Click(parts::imageArtist(w));
  Click(parts::imageArtist(w));
  // The handler is removed before the asserts, so an early return cannot leave it pointing at the
  // local catcher.
  QDesktopServices::unsetUrlHandler("http");
  ASSERT_EQ(catcher.urls.size(), 2);
  // Only the scheme, host and port of the test server, with no path.
  EXPECT_EQ(catcher.urls[0], QUrl("http://" + QString::fromStdString(server.HostPort())));
  EXPECT_EQ(catcher.urls[1], catcher.urls[0]);
  // Each click is also reported to the server with the picture's name in the body, so two reports
  // are awaited.
  ASSERT_TRUE(WaitFor([&] {
    size_t n = 0;
    for (const auto& r : server.Requests()) n += r.body.find("imageArtist") != std::string::npos;
    return n == 2;
  }));
}

#include "feedback_test.moc"
