// The settings row and the current settings.
#include <deque>

#include "store/UnitStore.h"
#include "store/UnitStore_private.h"

using platform::TSQLiteDatabase;
using namespace store_detail;

// Holds a pointer into ConfigRecords. Records are never freed, so a pointer returned by an earlier
// LoadConfig stays valid after a later call moves CurConfig to a newer record.
TTSC* CurConfig = nullptr;

namespace {

// Every record LoadConfig made; they live until the process ends.
std::deque<std::unique_ptr<TTSC>>& ConfigRecords() {
  // A function-local static, so it is built on the first LoadConfig. Nothing is ever erased, so
  // each owned TTSC keeps its address until exit.
  static std::deque<std::unique_ptr<TTSC>> records;
  return records;
}

}  // namespace

// Each call appends a new record instead of overwriting the last one. CurConfig is set before any
// column is read, so if FieldInt raises EConvertError, CurConfig points at a record whose
// remaining fields keep their defaults of 0 or empty. Three columns have other names than their
// fields: con_psi, con_sort and con_circle.
TTSC* LoadConfig() {
  TSQLiteDatabase db(DatabasePath());
  auto table = db.GetTable(QStringLiteral("select * from quavel_config"));
  ConfigRecords().push_back(std::make_unique<TTSC>());
  TTSC* c = ConfigRecords().back().get();
  CurConfig = c;
  c->con_volv = FieldInt(*table, "con_volv");
  c->con_dls = FieldInt(*table, "con_dls");
  c->con_ar = FieldInt(*table, "con_ar");
  c->con_eq = FieldInt(*table, "con_eq");
  c->skin_name = FieldText(*table, "skin_name");
  c->skin_path = FieldText(*table, "skin_path");
  c->now_psi = FieldInt(*table, "con_psi");
  c->sort = FieldInt(*table, "con_sort");
  c->circle = FieldInt(*table, "con_circle");
  return c;
}

// The update has no where clause, so it writes every row of quavel_config. Numbers go in as
// decimal text and the two skin texts through QuotedStr. The statement is built before the
// connection opens.
void SaveConfig(const TTSC* config) {
  if (!config) throw std::invalid_argument("SaveConfig: no settings record");
  const TTSC& c = *config;
  const QString sql = QStringLiteral("update quavel_config  set con_volv=") +
                      QString::number(c.con_volv) + QStringLiteral(",con_dls=") +
                      QString::number(c.con_dls) + QStringLiteral(",con_ar=") +
                      QString::number(c.con_ar) + QStringLiteral(",con_eq=") +
                      QString::number(c.con_eq) + QStringLiteral(",skin_name=") +
                      QuotedStr(c.skin_name) + QStringLiteral(",skin_path=") +
                      QuotedStr(c.skin_path) + QStringLiteral(",con_psi=") +
                      QString::number(c.now_psi) + QStringLiteral(",con_sort=") +
                      QString::number(c.sort) + QStringLiteral(",con_circle=") +
                      QString::number(c.circle);
  TSQLiteDatabase db(DatabasePath());
  db.ExecSQL(sql);
}
