// The signed start count: a server token, the user id from the registry and an MD5 code.
#include "online/common.h"

#include "platform/system/FileVersion.h"
#include "platform/system/Registry.h"
#include "platform/system/TextUtil.h"

namespace {

constexpr char kAppKey[] = "Software\\Zolta";
constexpr char kAppUid[] = "AppUID";

// One byte per character: ASCII as it is, anything else (a surrogate pair counting once) '?'.
QByteArray AsciiBytes(const QString& text) {
  QByteArray out;
  // At most one byte per QChar, since a surrogate pair gives a single byte.
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 0x80) {
      out += char(c.unicode());
      continue;
    }
    // U+1F600 is two QChars: the low half is skipped and one '?' is written. A lone surrogate also
    // gives '?'.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    out += '?';
  }
  return out;
}

// The hash covers the ASCII bytes, so "é" hashes the same as "?".
QString Md5Hex(const QString& text) { return platform::Md5HexUpper(AsciiBytes(text)); }

}  // namespace

QString ReadAppUID() {
  using platform::RegType;
  platform::TRegistry reg(platform::RegRoot::CurrentUser);
  // The key is opened without being created. A missing key gives "1001", while a missing value
  // under an existing key gives the empty text.
  if (!reg.OpenKey(kAppKey, false)) return QStringLiteral("1001");
  // Empty raw data covers both a missing value and a value with zero-length data.
  if (reg.ReadRaw(kAppUid).isEmpty()) return {};  // missing, or without data
  switch (reg.GetDataType(kAppUid)) {
    case RegType::String:
    case RegType::ExpandString: {
      const QString s = reg.ReadString(kAppUid);
      const qsizetype nul = s.indexOf(QChar(0));
      // Text stops at the first embedded NUL, so a terminator stored in the data is dropped.
      return nul < 0 ? s : s.left(nul);
    }
    case RegType::DWord:
      // A stored 255 gives "dword:000000FF".
      return QString::asprintf("dword:%08X", unsigned(reg.ReadInteger(kAppUid)));
    case RegType::Binary: {
      // The bytes 01 AB give "hex:01,AB".
      return QStringLiteral("hex:") +
             QString::fromLatin1(reg.ReadBinaryData(kAppUid).toHex(',').toUpper());
    }
    case RegType::None:
      break;
  }
  return {};
}

QString MakeSignCode(const QString& token, const QString& mac, const QString& version,
                     const QString& uid) {
  // The mac and the version are each hashed on their own, joined around the uid and the token, and
  // the whole is hashed again.
  return Md5Hex(Md5Hex(mac) + uid + token + Md5Hex(version));
}

void PostSignCount() {
  try {
    const TOnlineSettings settings = OnlineSettings();
    const std::string tokenUrl = ServiceUrl(settings.StatsHost, kTokenPath);
    const std::string signUrl = ServiceUrl(settings.StatsHost, kSignPath);
    // signUrl has the same host, so this one test covers both URLs.
    if (tokenUrl.empty()) return;

    // Read before any request. If the registry throws, the catch below drops the whole count
    // before the server is contacted.
    const QString uid = ReadAppUID();
    // The whole body of the token answer, decoded as UTF-8, is the token.
    const QString token = QString::fromUtf8(MakeHttpClient()->Get(tokenUrl));

    platform::TFormFields fields;
    fields.SetValue("mac", GetMacAddress(0));
    fields.SetValue("uid", uid);
    fields.SetValue("c", "1");
    fields.SetValue("v", QString::fromStdString(platform::GetFileVersion("/proc/self/exe")));
    // Read back from the list: a field left out counts as the empty text.
    fields.SetValue("code", MakeSignCode(token, fields.Value("mac"), fields.Value("v"),
                                         fields.Value("uid")));
    MakeHttpClient()->Post(signUrl, fields);
  } catch (...) {
  }
}

TSendTJMessage::TSendTJMessage() { Start(); }

void TSendTJMessage::Execute() { PostSignCount(); }
