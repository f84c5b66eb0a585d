/*
 * Turns a dotted four-part version text into one 32-bit number and uses it to compare the release
 * named by a JSON answer against the executable's own file version. When the remote number is
 * strictly greater, the updater is started with the Base64 of the download URL and of the
 * executable's file name. VersionStrToInt turns every dot into a line break, splits with
 * SplitLines and parses each part with ToInt32. Any text that is not four parts falls back to
 * 1.0.0.0. TCheckVersion stores its paths and then starts its thread, whose Execute runs the same
 * check as RunReleaseCheck.
 */
#include "online/CheckVersion.h"

#include "online/common.h"
#include "platform/system/FileVersion.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/TextUtil.h"

#include <nlohmann/json.hpp>

#include <QStringList>
#include <limits>
#include <optional>

namespace {

constexpr uint32_t kVersionOne = 0x01000000;  // 1.0.0.0
constexpr char kUpdaterName[] = "Update";

// Value of an ASCII digit in base 10 or 16; -1 for anything else.
int Digit(QChar c, int base) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (base == 16 && u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (base == 16 && u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// A signed 32-bit integer: leading blanks, an optional sign, decimal digits or hex digits
// after "$" or "0x"; nothing else, and nothing out of range. Hex may fill all 32 bits.
std::optional<int32_t> ToInt32(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // An empty text, only blanks, or only a sign or prefix has no digits left and is rejected.
  if (i >= s.size()) return std::nullopt;
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    const int d = Digit(s[i], base);
    if (d < 0) return std::nullopt;
    value = value * uint64_t(base) + uint64_t(d);
    // Checking after every digit keeps the value small enough that the next multiply cannot
    // overflow 64 bits.
    if (value > limit) return std::nullopt;
  }
  uint32_t bits = uint32_t(value);
  // Negation in 32 bits: "-0x10" reads 16 and yields -16, and "-2147483648" fits because the
  // negative decimal limit is one larger.
  if (negative) bits = 0u - bits;
  return int32_t(bits);
}

// Lines at CR, LF or CR LF; a break at the very end adds no line, empty lines count.
QStringList SplitLines(const QString& text) {
  QStringList lines;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '\r' || c == '\n') {
      lines << current;
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  // A trailing break adds nothing, but "a\n\n" still gives "a" and an empty line, because the
  // second break pushes the empty current text.
  if (!current.isEmpty()) lines << current;
  return lines;
}

// The text member name of obj; the empty text when missing or not text.
QString TextMember(const nlohmann::json& obj, const char* name) {
  const auto it = obj.find(name);
  if (it == obj.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

QString FileNamePart(const std::string& path) {
  // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is kept.
  return QString::fromStdString(path.substr(path.rfind('/') + 1));
}

}  // namespace

uint32_t VersionStrToInt(const QString& text) {
  QString t = text;
  t.replace('.', '\n');
  const QStringList lines = SplitLines(t);
  if (lines.size() != 4) return kVersionOne;
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    const std::optional<int32_t> part = ToInt32(lines[i]);
    if (!part) return kVersionOne;
    result += uint32_t(*part) << (8 * (3 - i));
  }
  return result;
}

TUpdaterArgs MakeUpdaterArgs(const QString& downloadUrl, const QString& exeFileName) {
  return {platform::Base64Encode(downloadUrl.toUtf8()).toStdString(),
          platform::Base64Encode(exeFileName.toUtf8()).toStdString()};
}

bool RunReleaseCheck(const QString& url, const std::string& exePath,
                     const std::string& programDir) {
  try {
    if (url.isEmpty()) return false;
    nlohmann::json answer;
    // The client is limited to kMaxJsonAnswerBytes, and any exception it throws is caught below.
    if (!ParseBoundedJson(MakeHttpClient(kMaxJsonAnswerBytes)->Get(url.toStdString()), answer))
      return false;
    if (!answer.is_object()) return false;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) return false;

    const uint32_t remote = VersionStrToInt(TextMember(*data, "version"));
    const uint32_t local =
        VersionStrToInt(QString::fromStdString(platform::GetFileVersion(exePath)));
    if (!(local < remote)) return false;

    const TUpdaterArgs args = MakeUpdaterArgs(TextMember(*data, "d_url"), FileNamePart(exePath));
    // The updater name is appended directly, so programDir must already end in '/'.
    return platform::StartProcess(programDir + kUpdaterName, {args.url, args.exeName});
  } catch (...) {
    return false;
  }
}

TCheckVersion::TCheckVersion(const QString& _url)
    : TCheckVersion(_url, OwnExecutablePath(), platform::ProgramDir()) {}

TCheckVersion::TCheckVersion(const QString& _url, const std::string& exePath,
                             const std::string& programDir)
    : FUrl(_url), exePath_(exePath), programDir_(programDir) {
  // Start runs last, after every member has been set, because Execute on the new thread reads
  // them.
  Start();
}

// The result is dropped; the thread only runs the check.
void TCheckVersion::Execute() { RunReleaseCheck(FUrl, exePath_, programDir_); }
