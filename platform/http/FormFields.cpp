/*
 * Keeps form fields as a list of name/value pairs in insertion order, looked up by name with a
 * linear search, and turns them into a urlencoded body in that order. Body escapes each value
 * through EncodeFormValue and copies names as they are.
 */
#include "platform/http/FormFields.h"

#include <cstring>

namespace platform {

void TFormFields::SetValue(const QString& name, const QString& value) {
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (it->first != name) continue;
    // The loop returns right after the erase, so the invalidated iterator is never advanced.
    // Because SetValue never appends a name already present, names stay unique and only one pair
    // can match.
    if (value.isEmpty())
      fields_.erase(it);
    else
      it->second = value;
    return;
  }
  // An empty value for an unknown name adds nothing.
  if (!value.isEmpty()) fields_.emplace_back(name, value);
}

QString TFormFields::Value(const QString& name) const {
  for (const auto& f : fields_)
    if (f.first == name) return f.second;
  return {};
}

QByteArray TFormFields::Body() const {
  QByteArray body;
  for (const auto& f : fields_) {
    // Each pair after the first is preceded by '&': fields a=1 and b=2 give "a=1&b=2".
    if (!body.isEmpty()) body += '&';
    body += f.first.toUtf8();
    body += '=';
    body += EncodeFormValue(f.second);
  }
  return body;
}

QByteArray EncodeFormValue(const QString& value) {
  static const char kHex[] = "0123456789ABCDEF";
  static const char kReserved[] = "*#%<>[]&=+";
  const QByteArray utf8 = value.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() * 3);
  for (char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    // For example "a b+é" becomes "a%20b%2B%C3%A9": the blank, the reserved plus and both UTF-8
    // bytes of é are escaped.
    if (b >= 0x21 && b <= 0x7E && !std::strchr(kReserved, ch)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

}  // namespace platform
