// JSON answers of the online exchanges: bounded in size and nesting, valid UTF-8 only, and
// the client for them stops reading past the bound.
#include "tests/online/OnlineTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace testsupport;

namespace {

std::string Nested(int depth, const char* open, const char* close, const std::string& inner) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// Valid JSON of exactly size bytes: an object padded with blanks.
std::string Padded(size_t size) {
  std::string s = "{\"data\":{\"version\":\"5.0.1.24\"}}";
  s.resize(size, ' ');
  return s;
}

}  // namespace

TEST(JsonAnswer, BoundedParseAcceptsSmallShallowUtf8Only) {
  const long long cap = kMaxJsonAnswerBytes;
  const int depth = kMaxJsonDepth;
  struct Case {
    const char* what;
    std::string body;
    bool ok;
  };
  // kMaxJsonDepth arrays or objects, each holding the next, are accepted; one more is not.
  const Case cases[] = {
      {"object", "{\"a\":[1,\"x\",null],\"b\":{\"c\":true}}", true},
      {"scalar", "42", true},
      {"arrays at the depth limit", Nested(depth, "[", "]", "1"), true},
      {"arrays one deeper", Nested(depth + 1, "[", "]", "1"), false},
      {"objects at the depth limit", Nested(depth - 1, "{\"k\":", "}", "{}"), true},
      {"objects one deeper", Nested(depth, "{\"k\":", "}", "{}"), false},
      {"deep member after shallow ones",
       "{\"data\":{\"version\":\"9.9.9.9\"},\"x\":" + Nested(100, "[", "]", "") + "}", false},
      {"unclosed brackets, megabytes of them", std::string(15 << 20, '['), false},
      {"unclosed brackets up to the size limit", std::string(size_t(cap), '['), false},
      {"UTF-8 text", "{\"t\":\"\xE4\xB8\x83\xE9\x87\x8C\xE9\xA6\x99\"}", true},
      {"invalid UTF-8 in a string", "{\"t\":\"\xC3\x28\"}", false},
      {"GBK bytes in a string", "{\"t\":\"\xC6\xDF\xC0\xEF\"}", false},
      {"invalid byte outside strings", "{\"t\":1}\xFF", false},
      {"body of the size limit", Padded(size_t(cap)), true},
      {"body one byte over", Padded(size_t(cap) + 1), false},
      {"not JSON", "<html></html>", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json out = {{"stale", 1}};
    const bool ok = ParseBoundedJson(QByteArray::fromStdString(c.body), out);
    EXPECT_EQ(ok, c.ok);
    if (ok)
      EXPECT_EQ(out, nlohmann::json::parse(c.body));
    else
      EXPECT_TRUE(out.is_discarded());
  }
}

TEST(JsonAnswer, ClientForJsonAnswersStopsAtTheBound) {
  for (const auto& [size, read] :
       {std::pair<long long, bool>{kMaxJsonAnswerBytes, true}, {kMaxJsonAnswerBytes + 1, false}}) {
    SCOPED_TRACE(size);
    RecordingServer server([size = size](const RecordedRequest&) {
      return CannedAnswer::Ok(std::string(size_t(size), 'x'));
    });
    UseServer(server);
    auto client = MakeHttpClient(kMaxJsonAnswerBytes);
    if (read)
      EXPECT_EQ(client->Get(server.Url("/answer")).size(), size);
    else
      EXPECT_THROW(client->Get(server.Url("/answer")), platform::EHttpError);
  }
  // Without a bound of its own a client takes what the HTTP layer allows.
  RecordingServer server([](const RecordedRequest&) {
    return CannedAnswer::Ok(std::string(size_t(kMaxJsonAnswerBytes) * 2, 'x'));
  });
  UseServer(server);
  EXPECT_EQ(MakeHttpClient()->Get(server.Url("/answer")).size(), kMaxJsonAnswerBytes * 2);
}
