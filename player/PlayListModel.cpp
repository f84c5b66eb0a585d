/*
 * Holds play list songs compactly and finds them by caption, by ticket or by a LIKE pattern.
 * TPlaySong packs its five texts into one buffer, as Latin-1 bytes when every character fits and
 * otherwise as UTF-16, and ends_ holds cumulative end offsets; Visit hands one field to a callback
 * as the matching view type. TLikePattern folds ASCII letters and matches '%keyword%' either by a
 * substring search or by a backtracking wildcard scan. TPlayListModel keeps the song vector with
 * two indexes: caption-hash counts, built on the first FindCaption and kept up by Append, Remove
 * and Prepend after that, and a ticket-to-song map that the adding, removing and ticket calls keep
 * in step.
 */
#include "player/PlayListModel.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

const char16_t kNoTitle[] = u"未知歌曲";
const char16_t kNoSinger[] = u"未知歌手";
const char16_t kJoin[] = u" - ";

// Only 'A'..'Z' fold, so 'Q' (0x51) becomes 'q' (0x71) and non-ASCII letters stay as they are.
constexpr char32_t Fold(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// FNV-1a over UTF-16 code units, piece after piece.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Add(char16_t u) {
    h ^= u;
    h *= 1099511628211ull;
  }
  void Add(QStringView s) {
    for (QChar c : s) Add(c.unicode());
  }
  // Latin-1 bytes widen to the same UTF-16 unit values, so a Latin-1 field hashes the same as its
  // QString, which CaptionKey relies on.
  void Add(QLatin1StringView s) {
    for (char c : s) Add(char16_t(uchar(c)));
  }
};

QString ToString(QStringView v) { return v.toString(); }
QString ToString(QLatin1StringView v) { return QString(v); }

}  // namespace

TPlaySong::TPlaySong(const QString& title, const QString& singer, const QString& album,
                     const QString& path, const QString& url) {
  // The array order must follow the Field enum, because ends_ is indexed by it.
  const QString* texts[FieldCount] = {&title, &singer, &album, &path, &url};
  uint32_t total = 0;
  wide_ = false;
  for (int f = 0; f < FieldCount; ++f) {
    total += uint32_t(texts[f]->size());
    // The ends are cumulative: title "ab", singer "c" and the rest empty give {2,3,3,3,3}, so
    // field f spans Start(f) up to ends_[f].
    ends_[f] = total;
    // A single character outside Latin-1 in any field makes all five fields UTF-16.
    if (!wide_ && !QtPrivate::isLatin1(QStringView(*texts[f]))) wide_ = true;
  }
  if (total == 0) return;
  // UTF-16 storage takes two bytes per unit.
  text_.reset(new char[wide_ ? total * 2 : total]);
  char* out = text_.get();
  for (const QString* t : texts) {
    if (wide_) {
      // Raw UTF-16 units go into the char buffer; Visit reads them back as char16_t, so its
      // offsets count units, not bytes.
      std::memcpy(out, t->constData(), size_t(t->size()) * 2);
      out += t->size() * 2;
    } else {
      // Narrowing keeps each value, because wide_ is false only when every unit fits in one byte.
      for (QChar c : *t) *out++ = char(c.unicode());
    }
  }
}

std::shared_ptr<TPlaySong> TPlaySong::FromUtf8(std::string_view title, std::string_view singer,
                                               std::string_view album, std::string_view path,
                                               std::string_view url) {
  const std::string_view texts[FieldCount] = {title, singer, album, path, url};
  const auto ascii = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return uchar(c) < 0x80; });
  };
  // Any non-ASCII byte sends all five texts through QString decoding, and the main constructor
  // then chooses the storage.
  if (!std::all_of(std::begin(texts), std::end(texts), ascii)) {
    const auto text = [](std::string_view t) {
      return QString::fromUtf8(t.data(), qsizetype(t.size()));
    };
    return std::make_shared<TPlaySong>(text(title), text(singer), text(album), text(path),
                                       text(url));
  }
  // ASCII is its own Latin-1.
  auto song = std::make_shared<TPlaySong>();
  uint32_t total = 0;
  // These are the same cumulative ends as in the constructor; wide_ keeps its default of false.
  for (int f = 0; f < FieldCount; ++f) song->ends_[f] = total += uint32_t(texts[f].size());
  if (total == 0) return song;
  song->text_.reset(new char[total]);
  char* out = song->text_.get();
  for (std::string_view t : texts) out = std::copy(t.begin(), t.end(), out);
  return song;
}

template <class F>
auto TPlaySong::Visit(Field f, F fn) const {
  const uint32_t start = Start(f), size = ends_[f] - start;
  if (wide_)
    return fn(QStringView(reinterpret_cast<const char16_t*>(text_.get()) + start, size));
  return fn(QLatin1StringView(text_.get() + start, size));
}

QString TPlaySong::Text(Field f) const {
  if (IsEmpty(f)) return QString();
  // ToString is overloaded on the view type, so the generic lambda converts either storage.
  return Visit(f, [](auto view) { return ToString(view); });
}

QString TPlaySong::ShownTitle() const {
  return IsEmpty(Title) ? QString::fromUtf16(kNoTitle) : Text(Title);
}

QString TPlaySong::ShownSinger() const {
  return IsEmpty(Singer) ? QString::fromUtf16(kNoSinger) : Text(Singer);
}

bool TPlaySong::CaptionIs(QStringView text) const {
  // Consumes the field's shown text from the front of text; an empty field has to match its
  // placeholder wording.
  const auto piece = [this, &text](Field f, const char16_t* none) {
    const QStringView shown = QStringView(none);
    if (IsEmpty(f)) {
      if (!text.startsWith(shown)) return false;
      text = text.mid(shown.size());
      return true;
    }
    const qsizetype n = ends_[f] - Start(f);
    // A text that is too short fails here, before left(n) could return fewer than n characters.
    if (text.size() < n) return false;
    // A Latin-1 view and a UTF-16 view compare character by character, so either storage can
    // match.
    const bool same = Visit(f, [&](auto view) { return view == text.left(n); });
    text = text.mid(n);
    return same;
  };
  if (!piece(Title, kNoTitle)) return false;
  if (!text.startsWith(QStringView(kJoin))) return false;
  text = text.mid(3);
  // The whole text must be used up: "A - B" matches title A with singer B, but "A - Bx" leaves "x"
  // and fails.
  return piece(Singer, kNoSinger) && text.isEmpty();
}

uint64_t TPlaySong::CaptionKey() const {
  Hasher h;
  // Hashes the same units that Caption() would hold, piece by piece, without building a QString.
  const auto piece = [&](Field f, const char16_t* none) {
    if (IsEmpty(f))
      h.Add(QStringView(none));
    else
      Visit(f, [&](auto view) { h.Add(view); });
  };
  piece(Title, kNoTitle);
  h.Add(QStringView(kJoin));
  piece(Singer, kNoSinger);
  return h.h;
}

uint64_t TPlaySong::CaptionKey(QStringView caption) {
  Hasher h;
  h.Add(caption);
  return h.h;
}

bool TPlaySong::Like(Field f, const TLikePattern& pattern) const {
  return Visit(f, [&](auto view) { return pattern.Matches(view); });
}

TLikePattern::TLikePattern(const QString& keyword) {
  // toUcs4 joins surrogate pairs, so each pattern element is one code point, as in Match's text.
  for (char32_t c : keyword.toUcs4()) {
    if (c == 0) continue;  // the store's quoting drops NUL
    // A '%' or '_' anywhere switches matching to the wildcard scan.
    if (c == '%' || c == '_') FPlain = false;
    FPattern.push_back(Fold(c));
  }
}

template <class View>
bool TLikePattern::Match(View view) const {
  // The text's characters up to a NUL, folded, as SQLite reads a text value.
  thread_local std::u32string text;
  text.clear();
  if constexpr (std::is_same_v<View, QStringView>) {
    for (qsizetype i = 0; i < view.size(); ++i) {
      char32_t c = view[i].unicode();
      // A lone surrogate stays as its own code point.
      if (QChar::isHighSurrogate(c) && i + 1 < view.size() && view[i + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(char16_t(c), view[++i].unicode());
      if (c == 0) break;
      text.push_back(Fold(c));
    }
  } else {
    for (char b : view) {
      if (b == 0) break;
      text.push_back(Fold(char32_t(uchar(b))));
    }
  }
  const std::u32string& p = FPattern;
  // An empty pattern is found at position 0, so it matches every text.
  if (FPlain) return text.find(p) != std::u32string::npos;
  // '%' + p + '%': greedy, going back to the last '%' on a miss.
  size_t t = 0, k = 0, starK = 0, starT = 0;
  bool star = true;  // the leading '%'
  // Example with pattern "a%c" on "xabc": 'x' fails, so the scan retries from t=1; 'a' matches;
  // '%' records starK=2 and starT=2; 'b' is not 'c', so t moves to 3; 'c' matches; the text ends
  // with k==3, which is true.
  while (t < text.size()) {
    if (k < p.size() && p[k] == '%') {
      star = true;
      starK = ++k;
      starT = t;
    } else if (k < p.size() && (p[k] == '_' || p[k] == text[t])) {
      ++k;
      ++t;
    } else if (k == p.size()) {
      return true;  // the trailing '%' takes the rest
    } else if (star) {
      k = starK;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (k < p.size() && p[k] == '%') ++k;
  return k == p.size();
}

bool TLikePattern::Matches(QStringView text) const { return Match(text); }
bool TLikePattern::Matches(QLatin1StringView text) const { return Match(text); }

TPlaySong* TPlayListModel::At(int32_t i) const {
  return i >= 0 && i < Count() ? FSongs[size_t(i)].get() : nullptr;
}

TPlaySongPtr TPlayListModel::Shared(int32_t i) const {
  return i >= 0 && i < Count() ? FSongs[size_t(i)] : nullptr;
}

int32_t TPlayListModel::IndexOf(const TPlaySong* song) const {
  if (!song) return -1;
  const auto it = std::find_if(FSongs.begin(), FSongs.end(),
                               [song](const TPlaySongPtr& s) { return s.get() == song; });
  // The search compares identity, not content.
  return it == FSongs.end() ? -1 : int32_t(it - FSongs.begin());
}

void TPlayListModel::Counted(const TPlaySong& s, int delta) const {
  // Until FindCaption first builds the counts, nothing is counted; FindCaption counts every song
  // at that point.
  if (!FCaptionsCounted) return;
  const uint64_t key = s.CaptionKey();
  const auto it = FCaptionCount.find(key);
  if (delta > 0) {
    if (it == FCaptionCount.end())
      FCaptionCount.emplace(key, delta);
    else
      it->second += delta;
  } else if (it != FCaptionCount.end() && (it->second += delta) <= 0) {
    FCaptionCount.erase(it);
  }
}

TPlaySong* TPlayListModel::Append(TPlaySongPtr song) {
  Counted(*song, 1);
  // Ticket 0 means none and is never used as a key.
  if (song->ticket) FByTicket[song->ticket] = song.get();
  FSongs.push_back(std::move(song));
  return FSongs.back().get();
}

void TPlayListModel::Reset(std::vector<TPlaySongPtr> songs) {
  // Clear drops the caption counts, so FindCaption counts the new songs the next time it is asked.
  Clear();
  FSongs = std::move(songs);
  for (const TPlaySongPtr& s : FSongs)
    if (s->ticket) FByTicket[s->ticket] = s.get();
}

void TPlayListModel::Remove(int32_t i) {
  TPlaySong* s = At(i);
  if (!s) return;
  Counted(*s, -1);
  if (s->ticket) FByTicket.erase(s->ticket);
  FSongs.erase(FSongs.begin() + i);
}

void TPlayListModel::Clear() {
  // Swapped out so the memory goes with the songs.
  std::vector<TPlaySongPtr>().swap(FSongs);
  std::unordered_map<uint64_t, int32_t>().swap(FCaptionCount);
  FCaptionsCounted = false;
  FByTicket.clear();
}

std::vector<TPlaySongPtr> TPlayListModel::TakeAll() {
  std::vector<TPlaySongPtr> songs;
  // The songs are swapped out before Clear runs, so Clear leaves the returned songs untouched.
  songs.swap(FSongs);
  Clear();
  return songs;
}

void TPlayListModel::Prepend(std::vector<TPlaySongPtr> songs) {
  for (const TPlaySongPtr& s : songs) {
    Counted(*s, 1);
    if (s->ticket) FByTicket[s->ticket] = s.get();
  }
  // The result is the new songs followed by the old ones, then swapped into FSongs.
  songs.insert(songs.end(), std::make_move_iterator(FSongs.begin()),
               std::make_move_iterator(FSongs.end()));
  FSongs.swap(songs);
}

int32_t TPlayListModel::FindCaption(const QString& text) const {
  if (!FCaptionsCounted) {
    // The flag is set first because Counted does nothing while it is false.
    FCaptionsCounted = true;
    FCaptionCount.reserve(FSongs.size());
    for (const TPlaySongPtr& s : FSongs) Counted(*s, 1);
  }
  // A hash miss rules the caption out; a hit is confirmed with CaptionIs, since different captions
  // can share a hash.
  if (FCaptionCount.find(TPlaySong::CaptionKey(text)) == FCaptionCount.end()) return -1;
  for (int32_t i = 0; i < Count(); ++i)
    if (FSongs[size_t(i)]->CaptionIs(text)) return i;
  return -1;
}

void TPlayListModel::SetTicket(TPlaySong* song, uint64_t ticket) {
  // The old ticket key is erased so that no stale ticket maps to this song.
  if (song->ticket) FByTicket.erase(song->ticket);
  song->ticket = ticket;
  if (ticket) FByTicket[ticket] = song;
}

TPlaySong* TPlayListModel::ByTicket(uint64_t ticket) const {
  const auto it = FByTicket.find(ticket);
  return it == FByTicket.end() ? nullptr : it->second;
}

void TPlayListModel::ClearTickets() {
  // Each waiting song's ticket is zeroed so that the songs agree with the emptied map.
  for (const auto& [ticket, song] : FByTicket) song->ticket = 0;
  FByTicket.clear();
}
