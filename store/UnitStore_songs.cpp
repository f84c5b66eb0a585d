// The song table: list, search, batch insert, delete, clear, highest id.
#include "store/UnitStore.h"

#include "store/UnitStore_private.h"

using platform::TSQLiteDatabase;
using platform::TSQLiteTable;
using namespace store_detail;

namespace {

std::unique_ptr<TTSL> RowToSong(const TSQLiteTable& t) {
  auto song = std::make_unique<TTSL>();
  song->s_id = FieldInt64Or0(t, "s_id");
  song->s_title = FieldText(t, "s_title");
  song->s_path = FieldText(t, "s_path");
  song->s_artist = FieldText(t, "s_artist");
  song->s_singer = FieldText(t, "s_singer");
  song->s_url = FieldText(t, "s_url");
  song->s_ltime = FieldIntOr0(t, "s_ltime");
  song->s_addtime = FieldInt64Or0(t, "s_addtime");
  song->s_nowplaytime = FieldIntOr0(t, "s_npt");
  return song;
}

TSongList QuerySongs(const QString& sql) {
  TSQLiteDatabase db(DatabasePath());
  auto table = db.GetTable(sql);
  TSongList songs;
  songs.reserve(size_t(table->Count()));
  for (int row = 0; !table->Eof(); table->Next(), ++row) {
    try {
      songs.push_back(RowToSong(*table));
    } catch (const std::exception& e) {
      qCWarning(lcStore) << "song row" << row << "left out:" << e.what();
    }
  }
  return songs;
}

QString Num(int64_t n) { return QString::number(n); }

}  // namespace

TSongList ListSongs(int32_t sort) {
  QString sql = QStringLiteral("select * from quavel_lst");
  if (sort == soAddTimeAsc)
    sql += QStringLiteral(" order by s_addtime asc");
  else if (sort == soSingerDesc)
    sql += QStringLiteral(" order by s_singer desc");
  return QuerySongs(sql);
}

TSongList SearchSongs(const QString& keyword) {
  // Quoted as '%<keyword>%', the keyword's quotes doubled.
  const QString k = QuotedStr(QLatin1Char('%') + keyword + QLatin1Char('%'));
  return QuerySongs(QStringLiteral("select * from quavel_lst where s_title like ") + k +
                    QStringLiteral(" or s_artist like ") + k +
                    QStringLiteral(" or s_singer like ") + k);
}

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
    ids.push_back(db.LastInsertRowID());
  }
  return ids;
}

void DeleteSong(TSongId id) {
  TSQLiteDatabase db(DatabasePath());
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
  return text.empty() ? 0 : StrToInt64(text);
}
