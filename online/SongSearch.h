// The outside music-search service without the window: the request for one page of results,
// the answer read into plain result records, and the length of a result's duration text.
// Used by the main window's online page.
#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kSearchPath[] = "/tm/search/search.html";

// One element of the answer's "songList"; every member as text.
struct TOnlineSong {
  QString name, singer, duration, album, mp3;
};

// Entries of "songList" read at most; a page shows far fewer.
inline constexpr size_t kMaxSongListEntries = 200;

struct TSearchAnswer {
  // Elements of "songList" read, those that were not objects included; at most
  // kMaxSongListEntries, the entries after those left unread.
  size_t elements = 0;
  std::vector<TOnlineSong> songs;  // the objects among them, in order
};

// The UTF-8 bytes of text with every byte but ASCII letters, digits, "." and "_" written as
// "%" and two upper-case hex digits (a blank is %20).
std::string EncodeSearchQuery(const QString& text);
// "http://<host>/tm/search/search.html?query=<encoded text>&page=<page>".
std::string SearchUrl(const QString& host, const QString& text, const QString& page);
// One GET of a result page with a client of its own and the host settings in force. Throws
// platform::EHttpError when the host is not set, the request fails, the answer is not 2xx or
// larger than a JSON answer may be.
QByteArray FetchSearchPage(const QString& text, const QString& page);
// The results of a body read as UTF-8: nullopt unless it is a JSON object whose "songList"
// is an array (bodies that are too large, too deep or not UTF-8 included). Only the first
// kMaxSongListEntries elements of "songList" are read. A member that is a
// string is taken as it is, a missing one as empty, any other value as its JSON text.
std::optional<TSearchAnswer> ParseSearchAnswer(const QByteArray& body);
// Whether a result's "mp3" is an http or https address, the only kind a pick may play.
bool IsStreamAddress(const QString& mp3);
// Seconds of a duration "m:ss": the whole number before the first colon times 60 plus the one
// formed by the (at most two) characters after it; nullopt when either part is not one.
std::optional<int32_t> DurationSeconds(const QString& duration);
