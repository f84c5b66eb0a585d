// The song table: list, search, batch insert, delete, clear, highest id.
#include "store/UnitStore.h"

#include "store/UnitStore_private.h"

#include <limits>
#include <optional>

using platform::TSQLiteDatabase;
using platform::TSQLiteTable;
using namespace store_detail;

namespace {

// Where each field of a song row is in a result; -1 for a column the result lacks.
struct SongColumns {
  // Positions are looked up once, from a result's first row, and reused for every later row of
  // that result.
  int id, title, path, artist, singer, url, ltime, addtime, npt;
  explicit SongColumns(const platform::TSQLiteRow& r)
      : id(r.FieldIndex(QStringLiteral("s_id"))),
        title(r.FieldIndex(QStringLiteral("s_title"))),
        path(r.FieldIndex(QStringLiteral("s_path"))),
        artist(r.FieldIndex(QStringLiteral("s_artist"))),
        singer(r.FieldIndex(QStringLiteral("s_singer"))),
        url(r.FieldIndex(QStringLiteral("s_url"))),
        ltime(r.FieldIndex(QStringLiteral("s_ltime"))),
        addtime(r.FieldIndex(QStringLiteral("s_addtime"))),
        npt(r.FieldIndex(QStringLiteral("s_npt"))) {}
};

// A number column: a whole number of the width as stored, or as text; else 0.
int64_t Number(const platform::TSQLiteRow& r, int column, int64_t lo, int64_t hi) {
  using Kind = platform::TSQLiteRow::Kind;
  // Kept only inside [lo, hi], else 0: an integer 5000000000 read into a 32-bit field gives 0, not
  // a wrapped value. Text goes through StrToInt64, so "42" gives 42 while "4.2" or "abc" give 0.
  // Exceptions other than EConvertError pass on to the caller.
  switch (r.Type(column)) {
    case Kind::Integer: {
      const int64_t v = r.Int64(column);
      return v < lo || v > hi ? 0 : v;
    }
    case Kind::Text:
    case Kind::Blob:
      try {
        const std::string_view text = r.Text(column);
        const int64_t v = StrToInt64(std::string(text));
        return v < lo || v > hi ? 0 : v;
      } catch (const EConvertError&) {
        return 0;
      }
    default: return 0;  // NULL, or a real number
  }
}

// The text views point into r and are valid only while r is. The two 32-bit fields are cast only
// after Number has kept them inside the int32 range, so the casts cannot wrap.
TSongRow RowView(const platform::TSQLiteRow& r, const SongColumns& c) {
  constexpr int64_t min32 = std::numeric_limits<int32_t>::min();
  constexpr int64_t max32 = std::numeric_limits<int32_t>::max();
  constexpr int64_t min64 = std::numeric_limits<int64_t>::min();
  constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
  TSongRow song;
  song.s_id = Number(r, c.id, min64, max64);
  song.s_title = r.Text(c.title);
  song.s_path = r.Text(c.path);
  song.s_artist = r.Text(c.artist);
  song.s_singer = r.Text(c.singer);
  song.s_url = r.Text(c.url);
  song.s_ltime = int32_t(Number(r, c.ltime, min32, max32));
  song.s_addtime = Number(r, c.addtime, min64, max64);
  song.s_nowplaytime = int32_t(Number(r, c.npt, min32, max32));
  return song;
}

// Any std::exception from RowView or from the caller's callback drops just that row with a
// warning, and reading goes on. The row counter also counts dropped rows, so the logged number is
// the row's position in the result, from 0.
void ReadSongs(const QString& sql, const std::function<void(const TSongRow&)>& each) {
  TSQLiteDatabase db(DatabasePath());
  std::optional<SongColumns> columns;
  int row = 0;
  db.ForEachRow(sql, [&](const platform::TSQLiteRow& r) {
    // The columns can only be found from a row, so they are found lazily on the first one.
    if (!columns) columns.emplace(r);
    try {
      each(RowView(r, *columns));
    } catch (const std::exception& e) {
      qCWarning(lcStore) << "song row" << row << "left out:" << e.what();
    }
    ++row;
  });
}

QString Text(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Copies every view into owned QStrings inside the callback, because the views end when it
// returns.
TSongList QuerySongs(const QString& sql) {
  TSongList songs;
  ReadSongs(sql, [&](const TSongRow& r) {
    auto song = std::make_unique<TTSL>();
    song->s_id = r.s_id;
    song->s_title = Text(r.s_title);
    song->s_path = Text(r.s_path);
    song->s_artist = Text(r.s_artist);
    song->s_singer = Text(r.s_singer);
    song->s_url = Text(r.s_url);
    song->s_ltime = r.s_ltime;
    song->s_addtime = r.s_addtime;
    song->s_nowplaytime = r.s_nowplaytime;
    songs.push_back(std::move(song));
  });
  return songs;
}

// Any code other than the two order codes, 0 for example, gives the select without an order by.
QString ListSql(int32_t sort) {
  QString sql = QStringLiteral("select * from quavel_lst");
  if (sort == soAddTimeAsc)
    sql += QStringLiteral(" order by s_addtime asc");
  else if (sort == soSingerDesc)
    sql += QStringLiteral(" order by s_singer desc");
  return sql;
}

QString Num(int64_t n) { return QString::number(n); }

}  // namespace

TSongList ListSongs(int32_t sort) { return QuerySongs(ListSql(sort)); }

void ListSongRows(int32_t sort, const std::function<void(const TSongRow&)>& each) {
  ReadSongs(ListSql(sort), each);
}

TSongList SearchSongs(const QString& keyword) {
  // Quoted as '%<keyword>%', the keyword's quotes doubled.
  const QString k = QuotedStr(QLatin1Char('%') + keyword + QLatin1Char('%'));
  // Only title, album and singer are matched; path and url are not searched.
  return QuerySongs(QStringLiteral("select * from quavel_lst where s_title like ") + k +
                    QStringLiteral(" or s_artist like ") + k +
                    QStringLiteral(" or s_singer like ") + k);
}

// One connection serves the whole batch. Each entry first looks for an exact match on title, album
// and singer. An entry repeating an earlier one of the same batch finds that one's row, since it
// was already inserted. A null entry throws after the entries before it are already stored.
std::vector<TSongId> InsertSongs(const TSongList& infos) {
  TSQLiteDatabase db(DatabasePath());
  const size_t count = infos.size();
  std::vector<TSongId> ids;
  ids.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (!infos[i]) throw std::invalid_argument("InsertSongs: empty entry in the batch");
    const TTSL& s = *infos[i];
    auto found = db.GetTable(QStringLiteral("select * from quavel_lst where s_title = ") +
                             QuotedStr(s.s_title) + QStringLiteral(" and s_artist = ") +
                             QuotedStr(s.s_artist) + QStringLiteral(" and s_singer = ") +
                             QuotedStr(s.s_singer));
    if (found->Count() > 0) {
      // The id comes back as text and is converted by StrToInt64, which raises EConvertError for a
      // value that is not a number.
      ids.push_back(FieldInt64(*found, "s_id"));
      continue;
    }
    db.ExecSQL(QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,"
                              "s_ltime,s_addtime,s_npt) values(") +
               QuotedStr(s.s_title) + QLatin1Char(',') + QuotedStr(s.s_path) +
               QLatin1Char(',') + QuotedStr(s.s_artist) + QLatin1Char(',') +
               QuotedStr(s.s_singer) + QLatin1Char(',') + QuotedStr(s.s_url) +
               QLatin1Char(',') + Num(s.s_ltime) + QLatin1Char(',') + Num(s.s_addtime) +
               QLatin1Char(',') + Num(s.s_nowplaytime) + QLatin1Char(')'));
    // Read on the same connection right after the insert, so it is the id of this entry's row.
    ids.push_back(db.LastInsertRowID());
  }
  return ids;
}

void DeleteSong(TSongId id) {
  TSQLiteDatabase db(DatabasePath());
  // An id with no row deletes nothing and raises nothing.
  db.ExecSQL(QStringLiteral("delete from quavel_lst where s_id = ") + Num(id));
}

void ClearSongList() {
  TSQLiteDatabase db(DatabasePath());
  db.ExecSQL(QStringLiteral("delete from quavel_lst"));
}

TSongId GetMaxSongId() {
  TSQLiteDatabase db(DatabasePath());
  auto table = db.GetTable(QStringLiteral("select max(s_id) as s_id from quavel_lst"));
  const std::string text = table->FieldAsString(QStringLiteral("s_id"));
  // An empty text yields 0, the same as UnknownSongId.
  return text.empty() ? 0 : StrToInt64(text);
}
