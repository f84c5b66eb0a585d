/*
 * Wraps a libsqlite3 connection. The constructor opens the file and installs OnBusy, which retries
 * a locked file every BusyRetryUs until the time-out has passed; the time-out is copied from the
 * opening thread's setting when the connection is built. ExecSQL, GetTable and ForEachRow each
 * prepare only the first statement of their text and step it to SQLITE_DONE. StmtGuard finalizes
 * the statement on every exit, including the throw from Fail. GetTable copies every cell's text
 * into one buffer of a TSQLiteTable, while ForEachRow hands out a TSQLiteRow that reads the live
 * statement.
 */
#include "platform/sqlite/SQLiteTable3.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

// The header's own busy constant must equal SQLite's code; the build fails if they differ.
static_assert(kSQLiteBusy == SQLITE_BUSY);

// Thread-local, so a thread's setting reaches only connections that thread opens; busyTimeoutMs_
// copies it once, at construction.
thread_local int tBusyTimeoutMs = TSQLiteDatabase::BusyTimeoutMs;

// Finalizes a statement when it goes out of scope, whatever way the scope is left.
struct StmtGuard {
  sqlite3_stmt* stmt = nullptr;
  // sqlite3_finalize is harmless on a null statement, so a failed or empty prepare needs no
  // special case.
  ~StmtGuard() { sqlite3_finalize(stmt); }
};

// Builds the trailer Fail appends: the numeric code and its generic description, the statement
// text in quotes, then the connection's latest message.
std::string Detail(sqlite3* db, int rc, const std::string& sql) {
  return "\nError [" + std::to_string(rc) + "]: " + sqlite3_errstr(rc) + ".\n\"" + sql +
         "\": " + sqlite3_errmsg(db);
}

}  // namespace

bool ESQLiteException::Busy() const {
  // Extended result codes keep the primary code in the low byte, so SQLITE_BUSY_SNAPSHOT (5 +
  // 2*256 = 517) masks to 5; a locked table counts as busy too.
  const int primary = ErrorCode & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int TSQLiteDatabase::ThreadBusyTimeoutMs() { return tBusyTimeoutMs; }
// Negative values clamp to 0, which makes OnBusy give up on its first call.
void TSQLiteDatabase::SetThreadBusyTimeoutMs(int ms) { tBusyTimeoutMs = ms < 0 ? 0 : ms; }

int TSQLiteTable::FieldIndex(const QString& name) const {
  // Linear scan; with duplicate column names the first match wins.
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

std::string TSQLiteTable::FieldAsString(const QString& name) const {
  // Only an empty result gets this message; with rows but past the last one, Cell throws "No
  // current row" instead.
  if (rows_ == 0)
    throw ESQLiteException("Field " + name.toStdString() + " Not found. Empty dataset");
  int column = FieldIndex(name);
  if (column < 0) throw ESQLiteException("Field not found in dataset: " + name.toStdString());
  return FieldAsString(column);
}

size_t TSQLiteTable::Cell(int column) const {
  if (Eof()) throw ESQLiteException("No current row in dataset");
  if (column < 0 || column >= ColCount())
    throw ESQLiteException("Field not found in dataset: " + std::to_string(column));
  // Cells are stored row after row: with 3 columns, row 2 column 1 is cell 2*3+1 = 7.
  return size_t(row_) * columns_.size() + size_t(column);
}

std::string TSQLiteTable::FieldAsString(int column) const {
  const size_t i = Cell(column);
  // start_ begins with 0 and gains one entry per cell, so start_[i + 1] always exists; a NULL or
  // empty cell has equal bounds and yields "".
  return bytes_.substr(start_[i], start_[i + 1] - start_[i]);
}

bool TSQLiteTable::FieldIsNull(int column) const { return null_[Cell(column)]; }

TSQLiteDatabase::TSQLiteDatabase(const std::string& FileName) {
  // SQLite takes a name that starts with "file:" as a URI; "./" keeps it the file of that name.
  const std::string name = FileName.compare(0, 5, "file:") == 0 ? "./" + FileName : FileName;
  int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails, carrying the message; it is read
    // first, then closed.
    std::string message = db_ ? sqlite3_errmsg(db_) : "unknown error";
    sqlite3_close(db_);
    db_ = nullptr;
    throw ESQLiteException("Failed to open database \"" + FileName + "\" : " + message, rc);
  }
  // Replaces SQLite's default busy handling for this connection; this is passed so OnBusy can
  // reach the timing fields.
  sqlite3_busy_handler(db_, &TSQLiteDatabase::OnBusy, this);
}

// count is SQLite's number of earlier calls for the current wait; returning 0 makes the statement
// fail with SQLITE_BUSY, 1 retries. With 5000 ms and 500 µs sleeps that is at most about 10000
// retries.
int TSQLiteDatabase::OnBusy(void* self, int count) {
  auto* db = static_cast<TSQLiteDatabase*>(self);
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  if (count == 0) db->busySinceUs_ = now;  // a new wait begins
  // Elapsed microseconds against the time-out in ms times 1000; a time-out of 0 fails on the first
  // call without sleeping.
  if (now - db->busySinceUs_ >= int64_t(db->busyTimeoutMs_) * 1000) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(BusyRetryUs));
  return 1;
}

TSQLiteDatabase::~TSQLiteDatabase() { sqlite3_close(db_); }

void TSQLiteDatabase::Fail(const std::string& what, int rc, const std::string& sql) const {
  // Always throws, with SQLite's code attached so callers can test Busy().
  throw ESQLiteException(what + Detail(db_, rc, sql), rc);
}

void TSQLiteDatabase::ExecSQL(const QString& sql) {
  const QByteArray text = sql.toUtf8();
  StmtGuard g;
  // The length counts the terminating NUL that QByteArray keeps after its data; the null tail
  // pointer means text after the first statement is ignored.
  int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()) + 1, &g.stmt, nullptr);
  if (rc != SQLITE_OK) Fail("Error executing SQL", rc, text.toStdString());
  if (!g.stmt) return;  // blank text or only a comment
  // Rows the statement returns are stepped over and dropped; only the final code matters.
  while ((rc = sqlite3_step(g.stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) Fail("Error executing SQL statement", rc, text.toStdString());
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::GetTable(const QString& sql) {
  const QByteArray text = sql.toUtf8();
  StmtGuard g;
  int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()) + 1, &g.stmt, nullptr);
  if (rc != SQLITE_OK) Fail("Could not prepare SQL statement", rc, text.toStdString());
  auto table = std::make_unique<TSQLiteTable>();
  // An empty or comment-only text gives an empty table with no columns and no rows.
  if (!g.stmt) return table;
  const int columns = sqlite3_column_count(g.stmt);
  for (int c = 0; c < columns; ++c)
    table->columns_.push_back(QString::fromUtf8(sqlite3_column_name(g.stmt, c)));
  while ((rc = sqlite3_step(g.stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      // The type is read before sqlite3_column_text, because converting to text can change what
      // sqlite3_column_type reports.
      const bool isNull = sqlite3_column_type(g.stmt, c) == SQLITE_NULL;
      if (!isNull) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(g.stmt, c));
        // The byte count is used rather than the terminator, so embedded zero bytes are kept; a
        // null pointer leaves the cell empty but not NULL.
        if (p) table->bytes_.append(p, size_t(sqlite3_column_bytes(g.stmt, c)));
      }
      table->null_.push_back(isNull);
      // The end of this cell is the start of the next: starting from 0, a row of "ab", NULL, "c"
      // appends 2, 2, 3.
      table->start_.push_back(table->bytes_.size());
    }
    ++table->rows_;
  }
  if (rc != SQLITE_DONE)
    Fail(rc == SQLITE_BUSY ? "Could not prepare SQL statement" : "Could not retrieve data", rc,
         text.toStdString());
  return table;
}

void TSQLiteDatabase::ForEachRow(const QString& sql,
                                 const std::function<void(const TSQLiteRow&)>& row) {
  const QByteArray text = sql.toUtf8();
  StmtGuard g;
  int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()) + 1, &g.stmt, nullptr);
  if (rc != SQLITE_OK) Fail("Could not prepare SQL statement", rc, text.toStdString());
  if (!g.stmt) return;
  // One row object serves every step, since it holds only the statement; the callback must not
  // keep it after returning.
  const TSQLiteRow current(g.stmt);
  while ((rc = sqlite3_step(g.stmt)) == SQLITE_ROW) row(current);
  if (rc != SQLITE_DONE)
    Fail(rc == SQLITE_BUSY ? "Could not prepare SQL statement" : "Could not retrieve data", rc,
         text.toStdString());
}

int TSQLiteRow::ColCount() const { return sqlite3_column_count(stmt_); }

int TSQLiteRow::FieldIndex(const QString& name) const {
  // Converts every column name on each call, so a lookup by name inside the callback repeats that
  // work for each row.
  for (int i = 0, n = ColCount(); i < n; ++i)
    if (QString::fromUtf8(sqlite3_column_name(stmt_, i)).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void TSQLiteRow::Check(int column) const {
  if (column < 0 || column >= ColCount())
    throw ESQLiteException("Field not found in dataset: " + std::to_string(column));
}

TSQLiteRow::Kind TSQLiteRow::Type(int column) const {
  // Reports the stored class; Text or Int64 called before it may convert the value and change the
  // answer.
  Check(column);
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Float;
    case SQLITE_TEXT: return Kind::Text;
    case SQLITE_BLOB: return Kind::Blob;
    default: return Kind::Null;
  }
}

int64_t TSQLiteRow::Int64(int column) const {
  Check(column);
  // SQLite converts other classes; NULL gives 0.
  return sqlite3_column_int64(stmt_, column); }

std::string_view TSQLiteRow::Text(int column) const {
  Check(column);
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // NULL returns an empty view; the view points into the statement and lasts only until the next
  // step or conversion.
  if (!p) return {};
  return std::string_view(p, size_t(sqlite3_column_bytes(stmt_, column)));
}

// 0 while this connection has inserted nothing.
int64_t TSQLiteDatabase::LastInsertRowID() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace platform
