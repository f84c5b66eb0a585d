// The batch insert of added songs: TInfoToData stores one batch on a thread of its own, and
// TBatchLedger tells the user-interface thread, per record, whether and under which id it
// was stored; the ledger also runs the clears of the song table, on a worker, in order with
// the batches. Used by the main window's list code; nothing else needs it.
#pragma once
#include "platform/system/ThreadHelper.h"
#include "store/UnitStore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// One ticket per record handed to a batch thread. The batch threads' inserts and the
// user-interface thread's deletions and clears take the ledger's store lock, so a record is
// either stored before a deletion looks at it (and the deletion knows its id) or dropped
// unstored; the entries have a lock of their own, held only briefly.
class TBatchLedger {
 public:
  enum class State { Waiting, Stored, Dropped, Failed };
  struct Entry {
    State state = State::Waiting;
    TSongId id = UnknownSongId;  // with Stored: the id the store reported
  };

  // A new ticket in state Waiting.
  uint64_t Add();

  // Batch thread: stores the one record in one (InsertSongs) unless its ticket was dropped.
  // Throws what the store throws; the ticket then stays Waiting.
  void Store(uint64_t ticket, const TSongList& one);
  // Batch thread: the tickets that will not be stored because the batch failed.
  void Fail(const std::vector<uint64_t>& tickets);

  // Runs fn with the store lock held (user-interface thread: deletions and clears), so no
  // record is stored meanwhile. Waits for the lock no longer than the calling thread's
  // busy time-out, then throws the store's busy failure without running fn.
  void Locked(const std::function<void()>& fn);
  // The entry of a ticket; a ticket not in the ledger reads Dropped.
  Entry Get(uint64_t ticket);
  // Inside Locked: a Waiting ticket becomes Dropped (it will not be stored); any other is
  // forgotten.
  void Forget(uint64_t ticket);
  // Inside Locked, after the song table was emptied: every Waiting ticket becomes Dropped,
  // every other is forgotten.
  void DropAll();

  // User-interface thread: a clear of the song table is asked for. Returns its mark: the
  // tickets below it are those of the songs the clear takes away. From now until the clear
  // has ended no record is stored, so nothing added after it is stored before it.
  uint64_t BeginClear();
  // Worker: empties the song table (ClearSongList) once every earlier clear has ended, with
  // the store lock held; a store another program holds is tried again until it is free.
  // Then the tickets below mark are dropped as DropAll does. Returns the failure, if any,
  // with the tickets left as they were.
  std::exception_ptr Clear(uint64_t mark);
  // Waits until no clear is running, at most ms milliseconds; whether none is.
  bool WaitClears(int ms);

  // Get, and the entry taken out of the ledger unless it Failed (a failed record keeps its
  // entry: its row has no record to delete).
  Entry Take(uint64_t ticket);
  // Whether every record handed over has been taken back (failed ones aside) and no clear
  // is running.
  bool Idle();

 private:
  // With FMutex held: DropAll for the tickets below mark.
  void DropBelow(uint64_t mark);

  std::timed_mutex FStoreMutex;  // held while a record is stored, and by Locked
  std::atomic<int> FLockedWaiting{0};  // callers of Locked waiting for FStoreMutex
  std::mutex FMutex;       // guards FNext, FEntries and FClears
  uint64_t FNext = 1;
  std::map<uint64_t, Entry> FEntries;
  std::multiset<uint64_t> FClears;   // the marks of the clears not ended
  std::condition_variable FClearEnded;
};

// The batch-insert worker: stores _infos (record i under ticket i) in order, each through
// the ledger, then posts _done to the user-interface thread. Starts at construction, owns
// its batch, deletes itself at the end; its creator neither waits for it nor frees it. A
// record that finds the store locked by another program is tried again and again until it
// is stored or dropped, however long the lock is held; any other failure ends the batch:
// the records left are marked failed.
class TInfoToData : public platform::TThread {
 public:
  TInfoToData(TSongList infos, std::vector<uint64_t> tickets,
              std::shared_ptr<TBatchLedger> ledger, std::function<void()> done);
  ~TInfoToData() override;

 protected:
  void Execute() override;

 private:
  TSongList _infos;
  const std::vector<uint64_t> _tickets;
  const std::shared_ptr<TBatchLedger> _ledger;
  const std::function<void()> _done;
};
