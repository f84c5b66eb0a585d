// Text helpers shared by the subsystems: trimming, UTF-8, Base64, MD5.
#pragma once
#include <QByteArray>
#include <QString>
#include <string>

namespace platform {

// Removes blanks and control characters (everything up to U+0020) at both ends.
QString Trim(const QString& s);
std::string Trim(const std::string& s);

inline std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }
inline QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

// Standard alphabet with '=' padding.
QByteArray Base64Encode(const QByteArray& bytes);
// Decodes standard Base64; sets *ok false (when given) on malformed input.
QByteArray Base64Decode(const QByteArray& text, bool* ok = nullptr);

// MD5 digest as 32 upper-case hexadecimal digits.
QString Md5HexUpper(const QByteArray& bytes);

}  // namespace platform
