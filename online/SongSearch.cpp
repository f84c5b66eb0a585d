/*
 * Percent-encodes a query's UTF-8 bytes into the search URL and fetches one result page with a
 * size-bounded client. The JSON body is read through a parser callback that keeps only the
 * top-level "songList" and its first kMaxSongListEntries elements, and rejects nesting at
 * kMaxJsonDepth or deeper. Each kept object becomes a record of five texts. Two more helpers judge
 * a result's "mp3" address and turn its "m:ss" duration into seconds.
 */
#include "online/SongSearch.h"

#include "online/common.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

// The set excludes '-' and '~', so both are percent-encoded.
bool Unreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         c == '.' || c == '_';
}

QString MemberText(const nlohmann::json& obj, const char* name) {
  const auto it = obj.find(name);
  if (it == obj.end()) return {};
  // Non-string values are written as JSON text, so the number 245 becomes "245".
  const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A whole number of ASCII digits that fits below limit.
std::optional<int64_t> WholeNumber(const QString& s, int64_t limit) {
  if (s.isEmpty()) return std::nullopt;
  int64_t value = 0;
  for (const QChar c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

std::string EncodeSearchQuery(const QString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  std::string out;
  // In the worst case every byte becomes three characters.
  out.reserve(size_t(bytes.size()) * 3);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += char(c);
    } else {
      out += '%';
      // The high nibble comes first, so byte 0xE6 becomes "%E6".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string SearchUrl(const QString& host, const QString& text, const QString& page) {
  return "http://" + host.toStdString() + kSearchPath + "?query=" + EncodeSearchQuery(text) +
         "&page=" + page.toStdString();
}

QByteArray FetchSearchPage(const QString& text, const QString& page) {
  const QString host = OnlineSettings().SearchHost;
  // An unset host throws the same error type that a failed request does.
  if (host.isEmpty()) throw platform::EHttpError("no search host is set");
  return MakeHttpClient(kMaxJsonAnswerBytes)->Get(SearchUrl(host, text, page));
}

std::optional<TSearchAnswer> ParseSearchAnswer(const QByteArray& body) {
  using json = nlohmann::json;
  using Event = json::parse_event_t;
  if (body.size() > kMaxJsonAnswerBytes) return std::nullopt;
  // Only "songList" and its first entries are kept; the rest is read past without being
  // built, so the cost follows what is kept.
  bool tooDeep = false, inList = false;
  size_t entries = 0;
  const json::parser_callback_t keep = [&](int depth, Event event, json& parsed) {
    const bool opens = event == Event::object_start || event == Event::array_start;
    // Once tooDeep is set, every later event is discarded, and the whole answer is rejected after
    // parsing.
    if (opens && depth >= kMaxJsonDepth) tooDeep = true;
    if (tooDeep) return false;
    // A top-level key is kept only when it is "songList"; returning false drops that member, so
    // {"total":5,"songList":[...]} keeps only the list.
    if (depth == 1 && event == Event::key) return inList = parsed == "songList";
    if (inList && depth == 2 && (opens || event == Event::value)) {
      // Each element is counted once, when an object or array opens or a plain value is read; from
      // element 201 on, every element is discarded.
      if (entries == kMaxSongListEntries) return false;
      ++entries;
    }
    return true;
  };
  json root;
  try {
    root = json::parse(body.begin(), body.end(), keep, false);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // is_discarded is true when the callback dropped the root itself.
  if (tooDeep || root.is_discarded() || !root.is_object()) return std::nullopt;
  const auto list = root.find("songList");
  if (list == root.end() || !list->is_array()) return std::nullopt;
  TSearchAnswer answer;
  answer.elements = list->size();
  for (const json& item : *list) {
    // Non-objects are counted in elements but skipped here, so songs can be shorter than elements.
    if (!item.is_object()) continue;
    answer.songs.push_back({MemberText(item, "name"), MemberText(item, "singer"),
                            MemberText(item, "duration"), MemberText(item, "album"),
                            MemberText(item, "mp3")});
  }
  return answer;
}

bool IsStreamAddress(const QString& mp3) {
  for (const char* scheme : {"http://", "https://"}) {
    const QLatin1String prefix(scheme);
    if (mp3.startsWith(prefix, Qt::CaseInsensitive))
      return mp3.size() > prefix.size() && mp3[prefix.size()] != '/';
  }
  return false;
}

std::optional<int32_t> DurationSeconds(const QString& duration) {
  const qsizetype colon = duration.indexOf(':');
  if (colon < 0) return std::nullopt;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Only two characters are taken after the colon: "3:45" gives 225 seconds, "3:456" also reads
  // 45, and "3:" gives nullopt.
  const auto seconds = WholeNumber(duration.mid(colon + 1, 2), 99);
  // This limit keeps minutes * 60 + 99 within int32.
  const auto minutes = WholeNumber(duration.left(colon), (kMax - 99) / 60);
  if (!seconds || !minutes) return std::nullopt;
  return int32_t(*minutes * 60 + *seconds);
}
