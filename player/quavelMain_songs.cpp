// Adding, deleting and clearing songs, the file named on the command line, and the batch
// hand-over that gives new rows the ids their songs are stored under.
#include "player/quavelMain.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/scene/controls/TvxStringListBox.h"
#include "platform/system/TextUtil.h"
#include "player/TInfoToData.h"
#include "player/UnitPlayList.h"

#include <QFileDialog>
#include <QPointer>

#include <algorithm>
#include <iterator>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Qt's form of an open-dialog filter "text|patterns|text|patterns" (patterns split by ';'):
// "text (*.a *.b)", one entry per pair.
QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!p.trimmed().isEmpty()) patterns << p.trimmed();
    if (!patterns.isEmpty())
      out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                 QLatin1Char(')');
  }
  return out;
}

QStringList RunOpenDialog(QWidget* parent, const QString& filter) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  const QStringList filters = QtNameFilters(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

// The id numbered for record i of a batch; 0 (no song) past the range of ids.
TSongId NumberedId(TSongId base, size_t i) {
  const TSongId max = std::numeric_limits<TSongId>::max();
  return base < max - TSongId(i) ? base + 1 + TSongId(i) : 0;
}

// The row of list that holds the object, or nullptr.
TvxListBoxItem* RowHolding(TvxObject* o, TvxListBox* list) {
  for (; o; o = o->Parent())
    if (auto* row = dynamic_cast<TvxListBoxItem*>(o)) return row->ListBox() == list ? row : nullptr;
  return nullptr;
}

}  // namespace

void TunitMain::btnAddClick(TvxObject*) {
  imgTip->SetVisible(false);
  const QStringList files =
      dlgOpen1Execute ? dlgOpen1Execute() : RunOpenDialog(this, dlgOpen1Filter);
  if (!files.isEmpty()) {
    ClickStat(QStringLiteral("btnAdd"));
    infoList.clear();
    FRowOfRecord.clear();
    const TSongId base = HighestSongId();
    SongsFromFiles(infoList, files);
    std::vector<TPlaySong*> songs;
    songs.reserve(infoList.size());
    for (size_t i = 0; i < infoList.size(); ++i) {
      GetSongInfo(infoList[i].get(), NumberedId(base, i));
      const auto made = FRowOfRecord.find(infoList[i].get());
      songs.push_back(made == FRowOfRecord.end() ? nullptr : made->second);
    }
    StoreBatch(songs);
  }
  if (RowCount() == 0) imgTip->SetVisible(true);
}

void TunitMain::GetSongInfo(TTSL* _tsl, TSongId maxID) {
  const int32_t found = FindCaption(_tsl->s_title + QStringLiteral(" - ") + _tsl->s_singer);
  if (found >= 0) {
    if (CurConfig) CurConfig->now_psi = found;
    return;
  }
  auto song = std::make_shared<TPlaySong>(_tsl->s_title, _tsl->s_singer, _tsl->s_artist,
                                          _tsl->s_path, QString());
  song->id = maxID;
  song->length = _tsl->s_ltime;
  song->addTime = _tsl->s_addtime;
  FRowOfRecord[_tsl] = AppendSong(std::move(song));
}

int32_t TunitMain::FindCaption(const QString& text) { return FSongs.FindCaption(text); }

void TunitMain::RemoveRow(int32_t i) {
  TPlaySong* song = Song(i);
  if (!song) return;
  for (auto it = FRowOfRecord.begin(); it != FRowOfRecord.end();)
    it = it->second == song ? FRowOfRecord.erase(it) : std::next(it);
  FSongs.Remove(i);
  musicListBox->ModelRemoved(i);
}

bool TunitMain::BatchesIdle() const {
  return FClearsHeld.empty() && (!FLedger || FLedger->Idle());
}

void TunitMain::StoreBatch(const std::vector<TPlaySong*>& songs) {
  FRowOfRecord.clear();
  if (infoList.empty()) return;
  if (!FLedger) FLedger = std::make_shared<TBatchLedger>();
  std::vector<uint64_t> tickets;
  tickets.reserve(infoList.size());
  for (size_t i = 0; i < infoList.size(); ++i) {
    const uint64_t ticket = FLedger->Add();
    tickets.push_back(ticket);
    TPlaySong* song = i < songs.size() ? songs[i] : nullptr;
    if (song)
      FSongs.SetTicket(song, ticket);
    else
      FStoreHasUnlisted = true;
  }
  TSongList batch;
  batch.swap(infoList);
  const QPointer<TunitMain> self(this);
  new TInfoToData(std::move(batch), tickets, FLedger, [self, tickets] {
    if (self) self->BatchStored(tickets);
  });
}

void TunitMain::BatchStored(const std::vector<uint64_t>& tickets) {
  for (uint64_t ticket : tickets) {
    TPlaySong* song = FSongs.ByTicket(ticket);
    if (!song) {
      // A song a running clear holds: reported again when the clear ends.
      const auto held = std::find_if(FClearsHeld.begin(), FClearsHeld.end(),
                                     [ticket](const TClearHeld& h) { return ticket < h.mark; });
      if (held != FClearsHeld.end()) {
        held->reported.push_back(ticket);
        continue;
      }
    }
    const TBatchLedger::Entry e = FLedger->Take(ticket);
    if (!song) continue;
    // A record that failed keeps its ticket: its song has no record to delete.
    if (e.state == TBatchLedger::State::Failed) continue;
    if (e.state == TBatchLedger::State::Stored && e.id > 0) song->id = e.id;
    FSongs.SetTicket(song, 0);
  }
  SongRowsChanged();
}

bool TunitMain::StoredAs(const TPlaySong& s, TSongId& id) {
  id = s.id;
  if (!s.ticket) return true;
  if (!FLedger) return false;
  const TBatchLedger::Entry e = FLedger->Get(s.ticket);
  if (e.state != TBatchLedger::State::Stored) return false;
  if (e.id > 0) id = e.id;
  return true;
}

void TunitMain::DeleteRowRecord(TPlaySong* song) {
  // The id of the record a song shows; 0 while it has none (not stored yet, or never).
  const auto storedId = [this](const TPlaySong& s) -> TSongId {
    TSongId id = 0;
    return StoredAs(s, id) ? id : 0;
  };
  const TSongId id = storedId(*song);
  if (id > 0) {
    // A song shown twice (the store kept one record for both rows) stays stored while the
    // other row shows it.
    bool shown = false;
    FSongs.ForEach([&](const TPlaySong& s) {
      if (!shown && &s != song && storedId(s) == id) shown = true;
    });
    if (!shown) DeleteSong(id);
  }
  if (song->ticket && FLedger) FLedger->Forget(song->ticket);
}

void TunitMain::NDeleteClick(TvxObject* Sender) {
  int32_t pressed = musicListBox->IndexOf(RowHolding(Sender, musicListBox));
  for (int32_t i = 0, n = RowCount(); pressed < 0 && i < n; ++i)
    if (Song(i)->deleteShown) pressed = i;
  if (pressed < 0) return;
  const std::weak_ptr<TPlaySong> song = FSongs.Shared(pressed);
  labelDel->SetText(QStringLiteral("是否删除歌曲"));
  if (MsgPop->ShowModal() != mrYes) return;
  ClickStat(QStringLiteral("btnDelete"));
  const TPlaySongPtr held = song.lock();
  if (!held || !CurConfig) return;  // gone while the question was open
  const int32_t idx = FSongs.IndexOf(held.get());
  if (idx < 0) return;

  const int32_t rows = RowCount();
  int32_t psi = CurConfig->now_psi;
  const bool current = idx == psi;
  if (idx < psi) --psi;
  // The store first: when it fails, the row and the current index stay as they were.
  const auto removeRow = [&] {
    if (FLedger)
      FLedger->Locked([&] { DeleteRowRecord(held.get()); });
    else
      DeleteRowRecord(held.get());
    RemoveRow(idx);
  };

  if (rows == 1) {
    if (PlayerEngine) PlayerEngine->Stop();
    musicProgress->SetValue(0);
    removeRow();
    CurConfig->now_psi = 0;
    imgTip->SetVisible(true);
  } else if (rows == 2) {
    musicProgress->SetValue(0);
    removeRow();
    CurConfig->now_psi = 0;
    MarkPlayingRow(0, 0);
    PlayCurrent();
  } else {
    removeRow();
    const int32_t now = RowCount();
    if (current && musicProgress->Value() != 0) {
      --psi;
      if (psi < 0)
        psi = now - 1;
      else if (psi == now - 1)
        psi = now - 2;
      CurConfig->now_psi = psi;
      btnNextClick(nullptr);
    } else {
      // The current row was the last one: the new last row becomes current.
      CurConfig->now_psi = std::min(psi, now - 1);
    }
  }
}

void TunitMain::btnClearlistClick(TvxObject*) {
  labelDel->SetText(QStringLiteral("是否清空音乐列表"));
  if (MsgPop->ShowModal() != mrYes) return;
  ClickStat(QStringLiteral("btnClearlist"));
  if (PlayerEngine) PlayerEngine->Stop();
  musicProgress->SetValue(0);
  // The table is emptied on a worker, after the records of batches already running and
  // before those of any add that follows. The songs are held until it is done, and come
  // back if the table keeps them.
  if (!FLedger) FLedger = std::make_shared<TBatchLedger>();
  const uint64_t mark = FLedger->BeginClear();
  FClearsHeld.push_back(TClearHeld{mark, FSongs.TakeAll(), CurConfig ? CurConfig->now_psi : 0,
                                   FStoreHasUnlisted, {}});
  FRowOfRecord.clear();
  FDeleteShown.reset();
  FStoreHasUnlisted = false;
  musicListBox->Clear();
  // Hits shown stay as texts, without the songs they were read from.
  if (StringListBoxSearch->Count() > 0)
    StringListBoxSearch->SetTexts(StringListBoxSearch->Texts());
  if (CurConfig) CurConfig->now_psi = 0;
  imgTip->SetVisible(true);

  const std::shared_ptr<TBatchLedger> ledger = FLedger;
  const auto failure = std::make_shared<std::exception_ptr>();
  const QPointer<TunitMain> self(this);
  platform::RunOnWorker([ledger, mark, failure] { *failure = ledger->Clear(mark); },
                        [self, mark, failure] {
                          if (self) self->ClearEnded(mark, *failure);
                        });
}

void TunitMain::ClearEnded(uint64_t mark, std::exception_ptr failure) {
  const auto it = std::find_if(FClearsHeld.begin(), FClearsHeld.end(),
                               [mark](const TClearHeld& h) { return h.mark == mark; });
  if (it == FClearsHeld.end()) return;
  TClearHeld held = std::move(*it);
  FClearsHeld.erase(it);
  if (!failure) {
    held.songs.clear();
    BatchStored(held.reported);
#ifdef __GLIBC__
    malloc_trim(0);  // the freed records go back to the system
#endif
    return;
  }
  // The clears run in order: a later one still running takes these songs with its own.
  if (!FClearsHeld.empty()) {
    TClearHeld& next = FClearsHeld.front();
    next.psi = next.songs.empty() ? held.psi : next.psi + int32_t(held.songs.size());
    next.unlisted = next.unlisted || held.unlisted;
    held.songs.insert(held.songs.end(), std::make_move_iterator(next.songs.begin()),
                      std::make_move_iterator(next.songs.end()));
    next.songs.swap(held.songs);
    next.reported.insert(next.reported.end(), held.reported.begin(), held.reported.end());
  } else {
    RestoreCleared(std::move(held));
  }
  platform::RunGuarded([&] { std::rethrow_exception(failure); });
}

void TunitMain::RestoreCleared(TClearHeld held) {
  const int32_t n = int32_t(held.songs.size());
  const bool listedSince = RowCount() > 0;
  if (listedSince)
    for (const TPlaySongPtr& s : held.songs)
      if (s->mark == TPlaySong::Mark::Playing || s->mark == TPlaySong::Mark::Spectrum)
        s->mark = TPlaySong::Mark::None;  // the mark stays with what plays now
  FSongs.Prepend(std::move(held.songs));
  musicListBox->ModelInserted(0, n);
  FStoreHasUnlisted = FStoreHasUnlisted || held.unlisted;
  if (CurConfig) CurConfig->now_psi = listedSince ? CurConfig->now_psi + n : held.psi;
  BatchStored(held.reported);
  if (RowCount() > 0) imgTip->SetVisible(false);
  SongRowsChanged();
}

void TunitMain::OpenCommandLineFile(const QString& text) {
  const QString file = platform::Trim(text);
  if (file.isEmpty() || !CurConfig) return;
  CancelRetry();
  const TSongId id = NumberedId(HighestSongId(), 0);
  infoList.clear();
  FRowOfRecord.clear();
  SongFromFile(infoList, file);
  const int32_t old = CurConfig->now_psi;
  std::vector<TPlaySong*> songs;
  for (const auto& record : infoList) {
    GetSongInfo(record.get(), id);
    const auto made = FRowOfRecord.find(record.get());
    songs.push_back(made == FRowOfRecord.end() ? nullptr : made->second);
  }
  const bool appended = !songs.empty() && songs.front();
  StoreBatch(songs);
  if (appended) CurConfig->now_psi = std::max(0, RowCount() - 1);
  MarkPlayingRow(old, CurConfig->now_psi);
  PlayCurrent();
  if (imgTip->Visible()) imgTip->SetVisible(false);
}
