// The music-search request and answer without the window: the query's byte-by-byte
// encoding, the URL, the fetch against a server on 127.0.0.1 (2xx only, bounded in size and
// time, body read as UTF-8 whatever it declares), the "songList" records and duration texts.
#include "online/SongSearch.h"
#include "tests/online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace testsupport;

namespace {

// The short 500 ms connect and 800 ms total defaults keep the failure cases quick. Every other
// host in the process-wide settings becomes empty.
void UseSearchHost(const std::string& hostPort, int connectMs = 500, int totalMs = 800) {
  TOnlineSettings s;
  s.SearchHost = QString::fromStdString(hostPort);
  s.ConnectTimeoutMs = connectMs;
  s.TimeoutMs = totalMs;
  SetOnlineSettings(s);
}

// Builds one entry with a fixed duration of "4:05" and an http mp3 address. name and singer are
// pasted in without escaping, so they must not contain quotes or backslashes.
std::string Song(const std::string& name, const std::string& singer = "s") {
  return "{\"name\":\"" + name + "\",\"singer\":\"" + singer +
         "\",\"duration\":\"4:05\",\"album\":\"a\",\"mp3\":\"http://h/x.mp3\"}";
}

// Entries are named n0 to n(n-1). For example, n=2 gives {"songList":[ entry n0 , entry n1 ]}.
std::string SongList(int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? "," : "") + Song("n" + std::to_string(i));
  return "{\"songList\":[" + list + "]}";
}

QByteArray Bytes(const std::string& s) { return QByteArray::fromStdString(s); }

}  // namespace

// The rows show that only ASCII letters, digits, '.' and '_' are kept as they are. Every other
// UTF-8 byte, including '-', '~' and space, becomes %XX, so a character outside the BMP gives four
// escapes.
TEST(SongSearch, QueryIsEncodedByteByByte) {
  const struct {
    QString text;
    const char* encoded;
  } cases[] = {
      {QStringLiteral("输入搜索歌曲名"),
       "%E8%BE%93%E5%85%A5%E6%90%9C%E7%B4%A2%E6%AD%8C%E6%9B%B2%E5%90%8D"},
      {"AC-DC live", "AC%2DDC%20live"},
      {"a+b&c", "a%2Bb%26c"},
      {"x.y_z", "x.y_z"},
      {"", ""},
      {"~/?=#%", "%7E%2F%3F%3D%23%25"},
      {"AZaz09", "AZaz09"},
      {QString::fromUtf8("\xF0\x9F\x8E\xB5"), "%F0%9F%8E%B5"},  // outside the BMP
      {QString("a\nb\tc"), "a%0Ab%09c"},
      {QString(QChar(0)), "%00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(EncodeSearchQuery(c.text), c.encoded);
  }
  // The page text is passed through unchanged, and an empty query leaves "query=" with nothing
  // after it.
  EXPECT_EQ(SearchUrl("search.example.com:81", "AC-DC live", "3"),
            "http://search.example.com:81/tm/search/search.html?query=AC%2DDC%20live&page=3");
  EXPECT_EQ(SearchUrl("h", "", "0"), "http://h/tm/search/search.html?query=&page=0");
}

TEST(SongSearch, FetchGetsThePageFromTheSearchHost) {
  RecordingServer server([](const RecordedRequest&) {
    CannedAnswer a = CannedAnswer::Ok("{\"songList\":[]}");
    // The declared character set is not what the body is read as.
    a.headers.push_back({"Content-Type", "application/json; charset=GBK"});
    return a;
  });
  UseSearchHost(server.HostPort());
  // The '+' and '&' of the query must be escaped in the target, as the first recorded request
  // shows.
  EXPECT_EQ(FetchSearchPage("a+b&c", "2"), "{\"songList\":[]}");
  EXPECT_EQ(FetchSearchPage("", "0"), "{\"songList\":[]}");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/tm/search/search.html?query=a%2Bb%26c&page=2");
  // The Host header must be exactly the host:port taken from the settings.
  EXPECT_EQ(requests[0].Header("Host"), server.HostPort());
  EXPECT_TRUE(requests[0].body.empty());
  EXPECT_EQ(requests[1].target, "/tm/search/search.html?query=&page=0");
}

TEST(SongSearch, SearchHostComesFromTheEnvironmentVariable) {
  RecordingServer server([](const RecordedRequest&) { return CannedAnswer::Ok("{}"); });
  const std::string host = server.HostPort();
  // The file does not exist, so the settings come only from the lookup, which answers only
  // kSearchHostVar.
  TOnlineSettings s = ReadOnlineSettings("/nonexistent/zolta.ini", [&](const char* name) {
    return std::string(name) == kSearchHostVar ? host.c_str() : nullptr;
  });
  EXPECT_EQ(s.SearchHost.toStdString(), host);
  EXPECT_TRUE(s.StatsHost.isEmpty());
  SetOnlineSettings(s);
  EXPECT_EQ(FetchSearchPage("x", "0"), "{}");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/tm/search/search.html?query=x&page=0");
}

TEST(SongSearch, FetchFailuresThrow) {
  const struct {
    const char* what;
    CannedAnswer answer;
  } cases[] = {
      {"500", [] {
         CannedAnswer a = CannedAnswer::Ok(SongList(3));
         a.status = 500;
         a.reason = "Internal Server Error";
         return a;
       }()},
      {"404", [] {
         CannedAnswer a = CannedAnswer::Ok("");
         a.status = 404;
         a.reason = "Not Found";
         return a;
       }()},
      {"redirect, not followed", [] {
         CannedAnswer a = CannedAnswer::Ok("");
         a.status = 302;
         a.reason = "Found";
         a.headers.push_back({"Location", "/elsewhere"});
         return a;
       }()},
      {"answer over the JSON bound", CannedAnswer::Ok(std::string(size_t(kMaxJsonAnswerBytes) + 1, ' '))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The lambda captures c by reference. That is sound here because the server is destroyed at
    // the end of each iteration, while c lives on.
    RecordingServer server([&](const RecordedRequest&) { return c.answer; });
    UseSearchHost(server.HostPort());
    EXPECT_THROW(FetchSearchPage("x", "0"), platform::EHttpError);
  }
  // A closed port and an empty host also throw EHttpError rather than return an empty page.
  ClosedPort closed;
  UseSearchHost(closed.HostPort());
  EXPECT_THROW(FetchSearchPage("x", "0"), platform::EHttpError);
  UseSearchHost("");
  EXPECT_THROW(FetchSearchPage("x", "0"), platform::EHttpError);
}

TEST(SongSearch, SilentServerFailsWithinTheTimeLimit) {
  RecordingServer server([](const RecordedRequest&) {
    // A silent answer makes the server accept the request and never reply.
    CannedAnswer a;
    a.silent = true;
    return a;
  });
  // The limits are 300 ms to connect and 600 ms in total.
  UseSearchHost(server.HostPort(), 300, 600);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(FetchSearchPage("x", "0"), platform::EHttpError);
  // Bounded by the client's limit, far below the server's own 5 s hold.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(SongSearch, AnswerGivesTheObjectsOfSongList) {
  // The list has seven entries, of which three are objects and become songs. Missing keys give
  // empty texts, and non-string values are kept as their compact JSON text, such as "12", "null"
  // and "[1,\"b\"]".
  const auto answer = ParseSearchAnswer(Bytes(
      "{\"other\":1,\"songList\":[" + Song("七里香", "周杰伦") +
      ",{\"name\":\"only name\"},"
      "{\"name\":12,\"singer\":null,\"duration\":245,\"album\":[1,\"b\"],\"mp3\":{\"u\":\"v\"}},"
      "\"a string\",7,null,[]]}"));
  ASSERT_TRUE(answer);
  // elements counts every entry in the list, not only the objects.
  EXPECT_EQ(answer->elements, 7u);
  ASSERT_EQ(answer->songs.size(), 3u);
  const TOnlineSong& a = answer->songs[0];
  EXPECT_EQ(a.name, "七里香");
  EXPECT_EQ(a.singer, "周杰伦");
  EXPECT_EQ(a.duration, "4:05");
  EXPECT_EQ(a.album, "a");
  EXPECT_EQ(a.mp3, "http://h/x.mp3");
  const TOnlineSong& b = answer->songs[1];
  EXPECT_EQ(b.name, "only name");
  EXPECT_TRUE(b.singer.isEmpty() && b.duration.isEmpty() && b.album.isEmpty() && b.mp3.isEmpty());
  const TOnlineSong& c = answer->songs[2];
  EXPECT_EQ(c.name, "12");
  EXPECT_EQ(c.singer, "null");
  EXPECT_EQ(c.duration, "245");
  EXPECT_EQ(c.album, "[1,\"b\"]");
  EXPECT_EQ(c.mp3, "{\"u\":\"v\"}");

  // Escapes, long texts and a byte-order mark.
  const std::string longName(100000, 'x');
  const auto escaped = ParseSearchAnswer(
      Bytes("\xEF\xBB\xBF{\"songList\":[{\"name\":\"\\u4e03\\\"q\\\"\",\"singer\":\"" +
            longName + "\"}]}"));
  ASSERT_TRUE(escaped);
  ASSERT_EQ(escaped->songs.size(), 1u);
  EXPECT_EQ(escaped->songs[0].name, "七\"q\"");
  EXPECT_EQ(escaped->songs[0].singer.size(), qsizetype(longName.size()));

  // All these sizes are within kMaxSongListEntries, so every entry is read and becomes a song.
  for (int n : {0, 18, 19, 40}) {
    const auto list = ParseSearchAnswer(Bytes(SongList(n)));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->elements, size_t(n));
    EXPECT_EQ(list->songs.size(), size_t(n));
  }
}

// A page shows a few results; an answer of very many entries is read only as far as the
// first kMaxSongListEntries, and what follows them still has to be valid.
TEST(SongSearch, OnlyTheFirstEntriesOfALongListAreRead) {
  // Of cap+300 entries, exactly cap are counted and read. The last song is n(cap-1), so the first
  // entries are kept in order.
  const size_t cap = kMaxSongListEntries;
  const auto list = ParseSearchAnswer(Bytes(SongList(int(cap) + 300)));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->elements, cap);
  ASSERT_EQ(list->songs.size(), cap);
  EXPECT_EQ(list->songs.back().name, "n" + QString::number(cap - 1));

  // 85000 empty objects stay under the size bound, and reading still stops at cap. An empty object
  // gives a song whose name is empty.
  std::string empties = "{\"songList\":[";
  for (int i = 0; i < 85000; ++i) empties += i ? ",{}" : "{}";
  empties += "],\"total\":85000}";
  ASSERT_LT(qint64(empties.size()), kMaxJsonAnswerBytes);
  const auto empty = ParseSearchAnswer(Bytes(empties));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->elements, cap);
  ASSERT_EQ(empty->songs.size(), cap);
  EXPECT_EQ(empty->songs.front().name, "");

  // Non-objects count as entries as before; the list may come after other members.
  const auto mixed = ParseSearchAnswer(Bytes("{\"a\":[1,2],\"songList\":[1,[2]," +
                                             Song("x") + ",\"s\"]}"));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->elements, 4u);
  ASSERT_EQ(mixed->songs.size(), 1u);
  EXPECT_EQ(mixed->songs[0].name, "x");

  // Past the entries read, the answer is still checked whole.
  std::string kept;
  // kept holds cap+1 empty objects, so the 200-deep nesting falls past the entries that are read.
  // The three bodies still fail: nesting too deep after the cap, nesting too deep in another
  // member, and a list with its final "}]}" cut off.
  for (size_t i = 0; i <= cap; ++i) kept += "{},";
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::string longList = SongList(int(cap) + 5);
  for (const std::string& body : {"{\"songList\":[" + kept + deep + "]}",
                                  "{\"other\":" + deep + ",\"songList\":[]}",
                                  longList.substr(0, longList.size() - 3)})
    EXPECT_FALSE(ParseSearchAnswer(Bytes(body))) << body.substr(0, 60);
}

// Every row gives no list. Rows cover answers that are not one JSON object, a key that differs
// only in case, songList that is not an array, bytes that are not UTF-8, nesting too deep, and a
// body over the size bound.
TEST(SongSearch, OtherAnswersGiveNoList) {
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"empty", ""},
      {"HTML", "<html><body>503</body></html>"},
      {"cut short", SongList(3).substr(0, 40)},
      {"an array", "[" + Song("x") + "]"},
      {"no songList", "{\"songlist\":[" + Song("x") + "]}"},
      {"songList an object", "{\"songList\":" + Song("x") + "}"},
      {"songList a string", "{\"songList\":\"[]\"}"},
      {"songList null", "{\"songList\":null}"},
      {"two values", SongList(1) + SongList(1)},
      {"GBK bytes", "{\"songList\":[{\"name\":\"\xC6\xDF\xC0\xEF\"}]}"},
      {"Latin-1 bytes", "{\"songList\":[{\"name\":\"caf\xE9\"}]}"},
      {"too deep", "{\"songList\":[" + std::string(200, '[') + std::string(200, ']') + "]}"},
      {"over the size bound", [] {
         std::string s = SongList(1);
         s.resize(size_t(kMaxJsonAnswerBytes) + 1, ' ');
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParseSearchAnswer(Bytes(c.body)));
  }
}

// The rows show that the minutes must be ASCII digits and that a digit must follow the colon.
// Seconds come from at most the first two digits, with anything after them ignored and no check on
// their range. For example, "4:99" gives 4*60+99=339 and "4:059" gives 245. An overflowing minute
// count gives nullopt.
TEST(SongSearch, DurationTextGivesSeconds) {
  const struct {
    const char* text;
    std::optional<int32_t> seconds;
  } cases[] = {
      {"4:05", 245},   {"10:05", 605},  {"0:59", 59},    {"0:00", 0},
      {"4:5", 245},    {"4:059", 245},  {"4:05:10", 245}, {"123:45", 7425},
      {"00:07", 7},    {"4:99", 339},
      {"405", std::nullopt},   {"", std::nullopt},     {":05", std::nullopt},
      {"4:", std::nullopt},    {"4:x5", std::nullopt}, {"a:05", std::nullopt},
      {"-1:05", std::nullopt}, {"4:-5", std::nullopt}, {" 4:05", std::nullopt},
      {"4.5:05", std::nullopt}, {"99999999999:00", std::nullopt},
      {"４:05", std::nullopt},  // full-width digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DurationSeconds(QString::fromUtf8(c.text)), c.seconds);
  }
}

// An address counts as playable only with an http or https scheme, in any letter case, followed by
// "//" and a host. A leading space, other schemes, local paths and a missing host are all
// rejected.
TEST(SongSearch, OnlyHttpAndHttpsAddressesArePlayable) {
  const struct {
    const char* mp3;
    bool playable;
  } cases[] = {
      {"http://m.example.com/a.mp3", true}, {"https://m.example.com/a.mp3", true},
      {"HTTP://127.0.0.1:8080/x", true},    {"http://m/七.mp3", true},
      {"/home/user/music/a.mp3", false},    {"a.mp3", false},
      {"file:///etc/passwd", false},        {"ftp://m/a.mp3", false},
      {"rtsp://m/a", false},                {"http:/m/a.mp3", false},
      {"http://", false},                   {"http:///etc/passwd", false},
      {"", false},                          {" http://m/a.mp3", false},
      {"httpx://m/a", false},               {"data:audio/mpeg;base64,AAAA", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mp3);
    EXPECT_EQ(IsStreamAddress(QString::fromUtf8(c.mp3)), c.playable);
  }
}
