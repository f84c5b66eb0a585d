// Adding, deleting and clearing songs, the file named on the command line, and the batch
// hand-over that gives new rows the ids their songs are stored under.
#include "player/quavelMain.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/system/TextUtil.h"
#include "player/TInfoToData.h"
#include "player/UnitPlayList.h"

#include <QFileDialog>
#include <QPointer>

#include <limits>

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
int32_t NumberedId(int32_t base, size_t i) {
  const int64_t id = int64_t(base) + 1 + int64_t(i);
  return id <= std::numeric_limits<int32_t>::max() ? int32_t(id) : 0;
}

// The row of musicListBox that holds the object, or nullptr.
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
    const int32_t base = GetMaxSongId();
    SongsFromFiles(infoList, files);
    std::vector<TvxListBoxItem*> rows;
    rows.reserve(infoList.size());
    for (size_t i = 0; i < infoList.size(); ++i) {
      GetSongInfo(infoList[i].get(), NumberedId(base, i));
      const auto made = FRowOfRecord.find(infoList[i].get());
      rows.push_back(made == FRowOfRecord.end() ? nullptr : made->second);
    }
    StoreBatch(rows);
  }
  if (RowCount() == 0) imgTip->SetVisible(true);
}

void TunitMain::GetSongInfo(TTSL* _tsl, int32_t maxID) {
  const int32_t found = FindCaption(_tsl->s_title + QStringLiteral(" - ") + _tsl->s_singer);
  if (found >= 0) {
    if (CurConfig) CurConfig->now_psi = found;
    return;
  }
  AddSongItem(*musicListBox, maxID, _tsl->s_title, _tsl->s_singer, _tsl->s_path);
  FRowOfRecord[_tsl] = Row(RowCount() - 1);
}

int32_t TunitMain::FindCaption(const QString& text) {
  const int32_t n = RowCount();
  if (int32_t(FCaptions.size()) != n) {
    // Rows came or went without the index: read the captions again.
    FCaptions.clear();
    FCaptionCount.clear();
    for (int32_t i = 0; i < n; ++i) {
      FCaptions.push_back(Row(i)->Binding(QStringLiteral("Caption")));
      ++FCaptionCount[FCaptions.back()];
    }
  }
  const auto counted = FCaptionCount.find(text);
  if (counted == FCaptionCount.end() || counted->second <= 0) return -1;
  for (int32_t i = 0; i < n; ++i)
    if (FCaptions[size_t(i)] == text) return i;
  return -1;
}

void TunitMain::RemoveRow(int32_t i) {
  TvxListBoxItem* row = Row(i);
  if (!row) return;
  if (size_t(i) < FCaptions.size()) {
    const auto counted = FCaptionCount.find(FCaptions[size_t(i)]);
    if (counted != FCaptionCount.end() && --counted->second <= 0) FCaptionCount.erase(counted);
    FCaptions.erase(FCaptions.begin() + i);
  }
  const auto ticket = FRowTicket.find(row);
  if (ticket != FRowTicket.end()) {
    FTicketRow.erase(ticket->second);
    FRowTicket.erase(ticket);
  }
  for (auto it = FRowOfRecord.begin(); it != FRowOfRecord.end();)
    it = it->second == row ? FRowOfRecord.erase(it) : std::next(it);
  row->Free();
}

void TunitMain::StoreBatch(const std::vector<TvxListBoxItem*>& rows) {
  FRowOfRecord.clear();
  if (infoList.empty()) return;
  if (!FLedger) FLedger = std::make_shared<TBatchLedger>();
  std::vector<uint64_t> tickets;
  tickets.reserve(infoList.size());
  for (size_t i = 0; i < infoList.size(); ++i) {
    const uint64_t ticket = FLedger->Add();
    tickets.push_back(ticket);
    TvxListBoxItem* row = i < rows.size() ? rows[i] : nullptr;
    if (row && row->ListBox() == musicListBox) {
      FRowTicket[row] = ticket;
      FTicketRow[ticket] = row;
    }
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
    const TBatchLedger::Entry e = FLedger->Take(ticket);
    const auto it = FTicketRow.find(ticket);
    if (it == FTicketRow.end()) continue;
    TvxListBoxItem* row = it->second;
    // A record that failed keeps its ticket: its row has no record to delete.
    if (e.state == TBatchLedger::State::Failed) continue;
    if (e.state == TBatchLedger::State::Stored && e.id > 0) row->SetTag(e.id);
    FRowTicket.erase(row);
    FTicketRow.erase(it);
  }
}

void TunitMain::DeleteRowRecord(TvxListBoxItem* row) {
  // The id of the record a row shows; 0 while it has none (not stored yet, or never).
  const auto storedId = [this](TvxListBoxItem* r) -> int32_t {
    const auto ticket = FRowTicket.find(r);
    if (ticket == FRowTicket.end()) return r->Tag();
    if (!FLedger) return 0;
    const TBatchLedger::Entry e = FLedger->Get(ticket->second);
    if (e.state != TBatchLedger::State::Stored) return 0;
    return e.id > 0 ? e.id : r->Tag();
  };
  const int32_t id = storedId(row);
  if (id > 0) {
    // A song shown twice (the store kept one record for both rows) stays stored while the
    // other row shows it.
    bool shown = false;
    for (int32_t i = 0, n = RowCount(); i < n && !shown; ++i)
      shown = Row(i) != row && storedId(Row(i)) == id;
    if (!shown) DeleteSong(id);
  }
  const auto ticket = FRowTicket.find(row);
  if (ticket != FRowTicket.end() && FLedger) FLedger->Forget(ticket->second);
}

void TunitMain::NDeleteClick(TvxObject* Sender) {
  TvxListBoxItem* pressed = RowHolding(Sender, musicListBox);
  for (int32_t i = 0, n = RowCount(); !pressed && i < n; ++i) {
    TvxObject* lou = Row(i)->FindBinding(QStringLiteral("loubtn"));
    if (lou && lou->Visible()) pressed = Row(i);
  }
  if (!pressed) return;
  const TvxWeak<TvxListBoxItem> row(pressed);
  labelDel->SetText(QStringLiteral("是否删除歌曲"));
  if (MsgPop->ShowModal() != mrYes) return;
  ClickStat(QStringLiteral("btnDelete"));
  if (!row || !CurConfig) return;  // gone while the question was open

  const int32_t rows = RowCount();
  const int32_t idx = musicListBox->IndexOf(row.get());
  int32_t psi = CurConfig->now_psi;
  const bool current = idx == psi;
  if (idx < psi) --psi;
  // The store first: when it fails, the row and the current index stay as they were.
  const auto removeRow = [&] {
    if (FLedger)
      FLedger->Locked([&] { DeleteRowRecord(row.get()); });
    else
      DeleteRowRecord(row.get());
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
  // Records of batches still running are dropped with the table, so none comes back.
  if (FLedger)
    FLedger->Locked([this] {
      ClearSongList();
      FLedger->DropAll();
    });
  else
    ClearSongList();
  FRowTicket.clear();
  FTicketRow.clear();
  FRowOfRecord.clear();
  musicListBox->Clear();
  FCaptions.clear();
  FCaptionCount.clear();
  if (CurConfig) CurConfig->now_psi = 0;
  imgTip->SetVisible(true);
}

void TunitMain::OpenCommandLineFile(const QString& text) {
  const QString file = platform::Trim(text);
  if (file.isEmpty() || !CurConfig) return;
  CancelRetry();
  const int32_t id = NumberedId(GetMaxSongId(), 0);
  infoList.clear();
  FRowOfRecord.clear();
  SongFromFile(infoList, file);
  const int32_t old = CurConfig->now_psi;
  std::vector<TvxListBoxItem*> rows;
  for (const auto& record : infoList) {
    GetSongInfo(record.get(), id);
    const auto made = FRowOfRecord.find(record.get());
    rows.push_back(made == FRowOfRecord.end() ? nullptr : made->second);
  }
  const bool appended = !rows.empty() && rows.front();
  StoreBatch(rows);
  if (appended) CurConfig->now_psi = std::max(0, RowCount() - 1);
  MarkPlayingRow(old, CurConfig->now_psi);
  PlayCurrent();
  if (imgTip->Visible()) imgTip->SetVisible(false);
}
