#include "player/TInfoToData.h"

#include <chrono>
#include <limits>
#include <thread>

namespace {

// While another program keeps the store locked, a record is tried in short waits with the
// ledger's store lock let go in between, so the window's deletions and clears, which wait
// for that lock only briefly, get it; the tries go on until the store is free.
constexpr int kBusyTryMs = 100;
constexpr auto kBusyRetryPause = std::chrono::milliseconds(50);

}  // namespace

uint64_t TBatchLedger::Add() {
  std::lock_guard<std::mutex> lock(FMutex);
  const uint64_t ticket = FNext++;
  FEntries[ticket] = Entry{};
  return ticket;
}

void TBatchLedger::Store(uint64_t ticket, const TSongList& one) {
  // The window's deletions and clears go first.
  {
    std::unique_lock<std::mutex> lock(FMutex);
    FClearEnded.wait(lock, [this] { return FClears.empty(); });
  }
  while (FLockedWaiting.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Waiting turns into Stored only under the store lock, so Locked sees no record change.
  std::lock_guard<std::timed_mutex> store(FStoreMutex);
  if (Get(ticket).state != State::Waiting) return;
  const std::vector<TSongId> ids = InsertSongs(one);
  std::lock_guard<std::mutex> lock(FMutex);
  const auto it = FEntries.find(ticket);
  if (it == FEntries.end()) return;
  it->second.state = State::Stored;
  it->second.id = ids.empty() ? UnknownSongId : ids.front();
}

void TBatchLedger::Fail(const std::vector<uint64_t>& tickets) {
  std::lock_guard<std::mutex> lock(FMutex);
  for (uint64_t t : tickets) {
    auto it = FEntries.find(t);
    if (it == FEntries.end()) continue;
    if (it->second.state == State::Waiting) it->second.state = State::Failed;
    // A dropped record that was never stored needs nothing more.
    else if (it->second.state == State::Dropped) FEntries.erase(it);
  }
}

void TBatchLedger::Locked(const std::function<void()>& fn) {
  // A batch waiting for a store another program holds must not hold this thread longer
  // than a locked store would.
  const int waitMs = platform::TSQLiteDatabase::ThreadBusyTimeoutMs();
  ++FLockedWaiting;
  std::unique_lock<std::timed_mutex> store(FStoreMutex, std::chrono::milliseconds(waitMs));
  --FLockedWaiting;
  if (!store.owns_lock())
    throw platform::ESQLiteException("database is locked", platform::kSQLiteBusy);
  fn();
}

TBatchLedger::Entry TBatchLedger::Get(uint64_t ticket) {
  std::lock_guard<std::mutex> lock(FMutex);
  const auto it = FEntries.find(ticket);
  return it == FEntries.end() ? Entry{State::Dropped, UnknownSongId} : it->second;
}

void TBatchLedger::Forget(uint64_t ticket) {
  std::lock_guard<std::mutex> lock(FMutex);
  auto it = FEntries.find(ticket);
  if (it == FEntries.end()) return;
  if (it->second.state == State::Waiting)
    it->second.state = State::Dropped;
  else
    FEntries.erase(it);
}

void TBatchLedger::DropAll() {
  std::lock_guard<std::mutex> lock(FMutex);
  DropBelow(std::numeric_limits<uint64_t>::max());
}

void TBatchLedger::DropBelow(uint64_t mark) {
  for (auto it = FEntries.begin(); it != FEntries.end() && it->first < mark;) {
    if (it->second.state == State::Waiting) {
      it->second.state = State::Dropped;
      ++it;
    } else {
      it = FEntries.erase(it);
    }
  }
}

uint64_t TBatchLedger::BeginClear() {
  std::lock_guard<std::mutex> lock(FMutex);
  // The mark uses up a ticket number, so each clear has a mark of its own.
  const uint64_t mark = FNext++;
  FClears.insert(mark);
  return mark;
}

std::exception_ptr TBatchLedger::Clear(uint64_t mark) {
  {
    std::unique_lock<std::mutex> lock(FMutex);
    FClearEnded.wait(lock, [&] { return !FClears.empty() && *FClears.begin() == mark; });
  }
  std::exception_ptr failure;
  {
    const platform::TBusyTimeoutScope tryWait(kBusyTryMs);
    for (;;) {
      try {
        std::lock_guard<std::timed_mutex> store(FStoreMutex);
        ClearSongList();
        std::lock_guard<std::mutex> lock(FMutex);
        DropBelow(mark);
        break;
      } catch (const platform::ESQLiteException& e) {
        if (!e.Busy()) {
          failure = std::current_exception();
          break;
        }
      } catch (...) {
        failure = std::current_exception();
        break;
      }
      std::this_thread::sleep_for(kBusyRetryPause);
    }
  }
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FClears.erase(mark);
  }
  FClearEnded.notify_all();
  return failure;
}

bool TBatchLedger::WaitClears(int ms) {
  std::unique_lock<std::mutex> lock(FMutex);
  return FClearEnded.wait_for(lock, std::chrono::milliseconds(ms),
                              [this] { return FClears.empty(); });
}

TBatchLedger::Entry TBatchLedger::Take(uint64_t ticket) {
  std::lock_guard<std::mutex> lock(FMutex);
  auto it = FEntries.find(ticket);
  if (it == FEntries.end()) return Entry{State::Dropped, UnknownSongId};
  const Entry e = it->second;
  if (e.state != State::Failed) FEntries.erase(it);
  return e;
}

bool TBatchLedger::Idle() {
  std::lock_guard<std::mutex> lock(FMutex);
  if (!FClears.empty()) return false;
  for (const auto& [ticket, e] : FEntries)
    if (e.state != State::Failed) return false;
  return true;
}

TInfoToData::TInfoToData(TSongList infos, std::vector<uint64_t> tickets,
                         std::shared_ptr<TBatchLedger> ledger, std::function<void()> done)
    : _infos(std::move(infos)),
      _tickets(std::move(tickets)),
      _ledger(std::move(ledger)),
      _done(std::move(done)) {
  Start();
}

TInfoToData::~TInfoToData() = default;

void TInfoToData::Execute() {
  const size_t count = std::min(_infos.size(), _tickets.size());
  size_t i = 0;
  const platform::TBusyTimeoutScope tryWait(kBusyTryMs);
  try {
    TSongList one;
    for (; i < count; ++i) {
      // Each record is stored on its own, so a deletion waits for one insert at most.
      one.clear();
      one.push_back(std::move(_infos[i]));
      // A record dropped while it waits (its row deleted, the list cleared) is not stored.
      for (;;) {
        try {
          _ledger->Store(_tickets[i], one);
          break;
        } catch (const platform::ESQLiteException& e) {
          if (!e.Busy()) throw;
        }
        std::this_thread::sleep_for(kBusyRetryPause);
      }
      _infos[i] = std::move(one.front());
    }
  } catch (...) {
    _ledger->Fail(std::vector<uint64_t>(_tickets.begin() + std::ptrdiff_t(i), _tickets.end()));
  }
  if (_done) platform::Queue(_done);
}
