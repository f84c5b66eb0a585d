// The play list behind musicListBox: one record per song in list order, with how its row
// shows, the caption index of the duplicate test, and the records waiting in a batch by
// ticket. Rows are written from it; it knows nothing of the scene.
#pragma once
#include "platform/scene/SceneTypes.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TPlaySong {
  enum Field : uint8_t { Title, Singer, Album, Path, Url, FieldCount };

  TPlaySong() = default;
  TPlaySong(const QString& title, const QString& singer, const QString& album,
            const QString& path, const QString& url);
  // The same of texts in UTF-8.
  static std::shared_ptr<TPlaySong> FromUtf8(std::string_view title, std::string_view singer,
                                             std::string_view album, std::string_view path,
                                             std::string_view url);

  int64_t id = 0;  // the store's id, or the number it was given until it is stored
  int64_t addTime = 0;   // yymmddhhmm
  uint64_t ticket = 0;  // the batch ledger's ticket while not reported, or never stored
  int32_t length = 0;    // seconds
  // The row: the "playState" picture and Tag, the "backcolor" fill, the delete button.
  TAlphaColor back = 0;
  enum class Mark : uint8_t { None, Playing, Cleared, Spectrum };
  Mark mark = Mark::None;
  bool markTag = false;
  bool deleteShown = false;

  QString Text(Field f) const;
  bool IsEmpty(Field f) const { return Start(f) == ends_[f]; }
  QString PathOrUrl() const { return Text(IsEmpty(Path) ? Url : Path); }
  // The texts the row shows: an empty title or singer has the list's own wording.
  QString ShownTitle() const;
  QString ShownSinger() const;
  QString Caption() const { return ShownTitle() + QStringLiteral(" - ") + ShownSinger(); }
  bool CaptionIs(QStringView text) const;
  // A hash of Caption(), the same as CaptionKey(Caption()).
  uint64_t CaptionKey() const;
  static uint64_t CaptionKey(QStringView caption);
  // Whether field f matches SQL's pattern '%keyword%' as SQLite's LIKE takes it.
  bool Like(Field f, const class TLikePattern& pattern) const;

 private:
  uint32_t Start(Field f) const { return f == Title ? 0 : ends_[f - 1]; }
  template <class F>
  auto Visit(Field f, F fn) const;

  // The five texts one after another: Latin-1 bytes, or UTF-16 when one needs it.
  std::unique_ptr<char[]> text_;
  uint32_t ends_[FieldCount] = {};
  bool wide_ = false;
};
using TPlaySongPtr = std::shared_ptr<TPlaySong>;

// '%keyword%' for LIKE: '%' any run of characters, '_' any one; ASCII letters match either case.
class TLikePattern {
 public:
  explicit TLikePattern(const QString& keyword);
  bool Matches(QStringView text) const;
  bool Matches(QLatin1StringView text) const;

 private:
  template <class View>
  bool Match(View text) const;
  std::u32string FPattern;  // without the outer '%'s, folded to lower case
  bool FPlain = true;       // no '%' or '_' in it
};

class TPlayListModel {
 public:
  int32_t Count() const { return int32_t(FSongs.size()); }
  // nullptr out of range.
  TPlaySong* At(int32_t i) const;
  TPlaySongPtr Shared(int32_t i) const;
  // -1 when the song is not in the list.
  int32_t IndexOf(const TPlaySong* song) const;
  TPlaySong* Append(TPlaySongPtr song);
  // The list is these songs.
  void Reset(std::vector<TPlaySongPtr> songs);
  void Remove(int32_t i);
  void Clear();
  // The songs taken out, leaving the list empty.
  std::vector<TPlaySongPtr> TakeAll();
  // The songs put before the first.
  void Prepend(std::vector<TPlaySongPtr> songs);
  // The index of the first song whose caption is text, or -1.
  int32_t FindCaption(const QString& text) const;

  // Songs waiting for their batch, by ticket (0: none).
  void SetTicket(TPlaySong* song, uint64_t ticket);
  TPlaySong* ByTicket(uint64_t ticket) const;
  void ClearTickets();

  template <class F>
  void ForEach(F f) const {
    for (const TPlaySongPtr& s : FSongs) f(*s);
  }

 private:
  void Counted(const TPlaySong& s, int delta) const;

  std::vector<TPlaySongPtr> FSongs;
  // By hash: a miss is certain, a hit is checked. Made when first asked, kept up after.
  mutable std::unordered_map<uint64_t, int32_t> FCaptionCount;
  mutable bool FCaptionsCounted = false;
  std::unordered_map<uint64_t, TPlaySong*> FByTicket;
};
