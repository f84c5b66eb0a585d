#include "store/UnitStore.h"

#include <limits>

#include "platform/system/Paths.h"
#include "store/UnitStore_private.h"

namespace {

const char kCreateConfig[] =
    "CREATE TABLE quavel_config(con_volv integer default 100,con_dls char default 0,"
    "con_ar char default 0,con_eq integer default 0,skin_name varchar(50) default 1,"
    "skin_path varchar(50),con_psi integer default 0,con_sort integer,con_circle type integer )";
const char kCreateSongs[] =
    "CREATE TABLE quavel_lst(s_id integer primary key,s_title varchar(500),"
    "s_path varchar(2000) default 0,s_artist varchar(500),s_singer varchar(500),"
    "s_url varchar(2000) default 0,s_ltime integer default 0,s_addtime integer,"
    "s_npt integer default 0)";
const char kDefaultConfig[] =
    "insert into quavel_config(con_volv,con_sort,con_circle) values(100,10,1003)";

int64_t ParseDecimal(const std::string& text, int64_t lo, int64_t hi) {
  const auto fail = [&]() -> int64_t {
    throw EConvertError("'" + text + "' is not a valid integer value");
  };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return fail();
  // Accumulate as a negative number so the lowest value of the width fits.
  int64_t value = 0;
  const int64_t min = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return fail();
    const int digit = c - '0';
    if (value < (min + digit) / 10) return fail();
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == min) return fail();
    value = -value;
  }
  if (value < lo || value > hi) return fail();
  return value;
}

}  // namespace

namespace store_detail {

int32_t StrToInt(const std::string& text) {
  return int32_t(ParseDecimal(text, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()));
}

int64_t StrToInt64(const std::string& text) {
  return ParseDecimal(text, std::numeric_limits<int64_t>::min(),
                      std::numeric_limits<int64_t>::max());
}

}  // namespace store_detail

std::string StoreDir() { return platform::AppDataDir() + "/Zolta"; }
std::string DatabasePath() { return StoreDir() + "/Zoltav5.db3"; }

QString QuotedStr(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool InitDatabase() {
  const std::string older = StoreDir() + "/quavel.db3";
  if (platform::FileExists(older)) platform::DeleteFile(older);  // a failed delete is ignored
  if (platform::FileExists(DatabasePath())) return true;
  if (!platform::ForceDirectories(StoreDir())) return false;
  platform::TSQLiteDatabase db(DatabasePath());
  db.ExecSQL(QString::fromLatin1(kCreateConfig));
  db.ExecSQL(QString::fromLatin1(kCreateSongs));
  db.ExecSQL(QString::fromLatin1(kDefaultConfig));
  return true;
}
