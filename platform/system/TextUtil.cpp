/*
 * Implements the trimming, Base64 and MD5 helpers on top of Qt.
 */
#include "platform/system/TextUtil.h"

#include <QCryptographicHash>

namespace platform {

QString Trim(const QString& s) {
  // For example " \tab\n" gives b=2 and e=4, so the result is "ab"; text made only of blanks gives
  // b==e and an empty result.
  int b = 0, e = int(s.size());
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

// Bytes are compared unsigned, so UTF-8 bytes (0x80 and up) never count as blanks and are never
// cut.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

QByteArray Base64Encode(const QByteArray& bytes) { return bytes.toBase64(); }

QByteArray Base64Decode(const QByteArray& text, bool* ok) {
  // With the abort flag, any bad character fails the whole decode; the result is then false and an
  // empty array is returned.
  auto r = QByteArray::fromBase64Encoding(
      text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (ok) *ok = bool(r);
  return r ? *r : QByteArray();
}

QString Md5HexUpper(const QByteArray& bytes) {
  // toHex gives lower-case digits, hence toUpper.
  return QString::fromLatin1(
      QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

}  // namespace platform
