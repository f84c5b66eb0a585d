// Shared by the store's own files only: reading columns of a result as record fields.
#pragma once
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <string>

#include "platform/sqlite/SQLiteTable3.h"

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace store_detail {

// Signed decimal digits (an optional sign, no blanks) of the given width, else EConvertError.
int32_t StrToInt(const std::string& text);
int64_t StrToInt64(const std::string& text);

inline QString FieldText(const platform::TSQLiteTable& t, const char* name) {
  const std::string bytes = t.FieldAsString(QString::fromLatin1(name));
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}
inline int32_t FieldInt(const platform::TSQLiteTable& t, const char* name) {
  return StrToInt(t.FieldAsString(QString::fromLatin1(name)));
}
inline int64_t FieldInt64(const platform::TSQLiteTable& t, const char* name) {
  return StrToInt64(t.FieldAsString(QString::fromLatin1(name)));
}

// A number column of a song row: 0 for NULL or for a value that is not a whole number of
// the field's width (rows other tools wrote).
int32_t FieldIntOr0(const platform::TSQLiteTable& t, const char* name);
int64_t FieldInt64Or0(const platform::TSQLiteTable& t, const char* name);

}  // namespace store_detail
