// The play list behind musicListBox: one record per song in list order, with how its row
// shows, the caption index of the duplicate test, and the records waiting in a batch by
// ticket. Rows are written from it; it knows nothing of the scene.
#pragma once
#include "platform/scene/SceneTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct TPlaySong {
  int64_t id = 0;  // the store's id, or the number it was given until it is stored
  QString title, singer, album, path, url;
  int32_t length = 0;    // seconds
  int64_t addTime = 0;   // yymmddhhmm
  // The row: the "playState" picture and Tag, the "backcolor" fill, the delete button.
  enum class Mark : uint8_t { None, Playing, Cleared, Spectrum };
  Mark mark = Mark::None;
  bool markTag = false;
  bool deleteShown = false;
  TAlphaColor back = 0;
  uint64_t ticket = 0;  // the batch ledger's ticket while not reported, or never stored

  const QString& PathOrUrl() const { return path.isEmpty() ? url : path; }
  // The texts the row shows: an empty title or singer has the list's own wording.
  QString ShownTitle() const;
  QString ShownSinger() const;
  QString Caption() const { return ShownTitle() + QStringLiteral(" - ") + ShownSinger(); }
};
using TPlaySongPtr = std::shared_ptr<TPlaySong>;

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
  static size_t Key(const QString& caption);
  void Counted(const TPlaySong& s, int delta);

  std::vector<TPlaySongPtr> FSongs;
  std::unordered_map<size_t, int32_t> FCaptionCount;  // by hash: a miss is certain, a hit is checked
  std::unordered_map<uint64_t, TPlaySong*> FByTicket;
};
