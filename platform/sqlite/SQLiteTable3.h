// Thin database wrapper over libsqlite3: a connection, statements run to their end, and
// queries read whole into a table of text values. Used by the store; knows nothing of it.
#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// SQLite's result code of a file locked by another connection.
inline constexpr int kSQLiteBusy = 5;

// Every failure of the wrapper. The message opens with what failed; statement failures go
// on with SQLite's code and description, the statement and SQLite's message.
class ESQLiteException : public std::runtime_error {
 public:
  explicit ESQLiteException(const std::string& message, int errorCode = 0)
      : std::runtime_error(message), ErrorCode(errorCode) {}
  int ErrorCode;  // SQLite's result code, 0 when the failure is the wrapper's own
  // Whether the file was locked by another connection for longer than the wait.
  bool Busy() const;
};

// The rows of one query, read completely when it ran, positioned on the first row.
class TSQLiteTable {
 public:
  int Count() const { return rows_; }
  int ColCount() const { return int(columns_.size()); }
  bool Eof() const { return row_ >= rows_; }
  void Next() { if (row_ < rows_) ++row_; }

  // The column's index, its name compared without case; -1 when the result has no such column.
  int FieldIndex(const QString& name) const;
  // The current row's value as SQLite's text form, bytes as stored; NULL gives "".
  std::string FieldAsString(const QString& name) const;
  std::string FieldAsString(int column) const;
  bool FieldIsNull(int column) const;

 private:
  friend class TSQLiteDatabase;
  size_t Cell(int column) const;  // index of the current row's cell, or throws

  std::vector<QString> columns_;
  int rows_ = 0;
  int row_ = 0;
  // Every cell's bytes, row after row, in one buffer: cell i is [start_[i], start_[i + 1]).
  std::string bytes_;
  std::vector<size_t> start_{0};
  std::vector<bool> null_;
};

// The current row of a query read row by row: its values as they are stored, not copied.
// Valid only during the call it is handed to.
class TSQLiteRow {
 public:
  enum class Kind { Integer, Float, Text, Blob, Null };
  int ColCount() const;
  // The column's index, its name compared without case; -1 when the result has no such column.
  int FieldIndex(const QString& name) const;
  Kind Type(int column) const;
  int64_t Int64(int column) const;
  // SQLite's text form of the value, bytes as stored; NULL gives "". Columns out of range
  // throw ESQLiteException.
  std::string_view Text(int column) const;

 private:
  friend class TSQLiteDatabase;
  explicit TSQLiteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
  void Check(int column) const;  // throws for a column the result does not have
  sqlite3_stmt* stmt_;
};

// One connection, opened on construction and closed on destruction. Not for sharing
// between threads. A locked file is waited for up to the busy time-out of the thread that
// opened the connection (BusyTimeoutMs unless that thread set another) before a statement
// fails.
class TSQLiteDatabase {
 public:
  static constexpr int BusyTimeoutMs = 5000;
  // The busy time-out of connections the calling thread opens from now on.
  static int ThreadBusyTimeoutMs();
  static void SetThreadBusyTimeoutMs(int ms);
  // Retry interval while the file is locked. Short, because a writer that commits entry after
  // entry leaves only brief gaps; SQLite's own back-off (up to 100 ms) would starve a reader.
  static constexpr int BusyRetryUs = 500;

  // FileName is a UTF-8 path; the file is created when missing.
  explicit TSQLiteDatabase(const std::string& FileName);
  ~TSQLiteDatabase();
  TSQLiteDatabase(const TSQLiteDatabase&) = delete;
  TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

  // Runs one statement (its first, as SQLite prepares it) to its end.
  void ExecSQL(const QString& sql);
  // Runs one query and reads all its rows.
  std::unique_ptr<TSQLiteTable> GetTable(const QString& sql);
  // Runs one query and hands each row to row as it is read.
  void ForEachRow(const QString& sql, const std::function<void(const TSQLiteRow&)>& row);
  // Row id of the last row this connection inserted.
  int64_t LastInsertRowID() const;

 private:
  [[noreturn]] void Fail(const std::string& what, int rc, const std::string& sql) const;
  static int OnBusy(void* self, int count);
  sqlite3* db_ = nullptr;
  int64_t busySinceUs_ = 0;
  const int busyTimeoutMs_ = ThreadBusyTimeoutMs();
};

// Sets the calling thread's busy time-out for its lifetime and puts the old one back after.
class TBusyTimeoutScope {
 public:
  explicit TBusyTimeoutScope(int ms) : old_(TSQLiteDatabase::ThreadBusyTimeoutMs()) {
    TSQLiteDatabase::SetThreadBusyTimeoutMs(ms);
  }
  ~TBusyTimeoutScope() { TSQLiteDatabase::SetThreadBusyTimeoutMs(old_); }
  TBusyTimeoutScope(const TBusyTimeoutScope&) = delete;
  TBusyTimeoutScope& operator=(const TBusyTimeoutScope&) = delete;

 private:
  const int old_;
};

}  // namespace platform
