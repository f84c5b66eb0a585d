#include "player/PlayListModel.h"

#include <QHash>
#include <algorithm>

QString TPlaySong::ShownTitle() const {
  return title.isEmpty() ? QStringLiteral("未知歌曲") : title;
}

QString TPlaySong::ShownSinger() const {
  return singer.isEmpty() ? QStringLiteral("未知歌手") : singer;
}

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
  return it == FSongs.end() ? -1 : int32_t(it - FSongs.begin());
}

size_t TPlayListModel::Key(const QString& caption) { return size_t(qHash(caption)); }

void TPlayListModel::Counted(const TPlaySong& s, int delta) {
  const size_t key = Key(s.Caption());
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
  if (song->ticket) FByTicket[song->ticket] = song.get();
  FSongs.push_back(std::move(song));
  return FSongs.back().get();
}

void TPlayListModel::Reset(std::vector<TPlaySongPtr> songs) {
  Clear();
  FSongs = std::move(songs);
  FCaptionCount.reserve(FSongs.size());
  for (const TPlaySongPtr& s : FSongs) {
    Counted(*s, 1);
    if (s->ticket) FByTicket[s->ticket] = s.get();
  }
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
  std::unordered_map<size_t, int32_t>().swap(FCaptionCount);
  FByTicket.clear();
}

int32_t TPlayListModel::FindCaption(const QString& text) const {
  if (FCaptionCount.find(Key(text)) == FCaptionCount.end()) return -1;
  for (int32_t i = 0; i < Count(); ++i)
    if (FSongs[size_t(i)]->Caption() == text) return i;
  return -1;
}

void TPlayListModel::SetTicket(TPlaySong* song, uint64_t ticket) {
  if (song->ticket) FByTicket.erase(song->ticket);
  song->ticket = ticket;
  if (ticket) FByTicket[ticket] = song;
}

TPlaySong* TPlayListModel::ByTicket(uint64_t ticket) const {
  const auto it = FByTicket.find(ticket);
  return it == FByTicket.end() ? nullptr : it->second;
}

void TPlayListModel::ClearTickets() {
  for (const auto& [ticket, song] : FByTicket) song->ticket = 0;
  FByTicket.clear();
}
