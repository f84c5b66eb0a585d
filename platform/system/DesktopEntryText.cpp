/*
 * Turns registry command lines into Desktop Entry text. SplitCommandLine breaks a command into a
 * program and its arguments. QuoteExecArgument and ExecFromCommand rebuild those as an Exec value,
 * while EscapeDesktopValue and DesktopFileId prepare key values and file names. Only
 * SplitCommandLine looks at the file system, to find where a quoted program path ends.
 */
#include "platform/system/DesktopEntryText.h"

#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/TextUtil.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& command) {
  const std::string t = Trim(command);
  if (t.size() > 1 && t[0] == '"') {
    // Scans back from the end for a quote followed by a blank or the end, longest candidate first:
    // for "/p/a" b" -y, /p/a" b is tried before /p/a.
    for (std::size_t j = t.size() - 1; j > 0; --j) {
      if (t[j] != '"' || (j + 1 < t.size() && !IsBlank(t[j + 1]))) continue;
      const std::string program = t.substr(1, j - 1);
      if (!program.empty() && FileExists(program)) {
        std::vector<std::string> args = SplitParameterText(t.substr(j + 1));
        args.insert(args.begin(), program);
        return args;
      }
    }
  }
  // With no quoted program that exists, the whole text splits as parameters.
  return SplitParameterText(t);
}

std::string QuoteExecArgument(const std::string& arg) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument is quoted so it survives as "".
  const bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    // '%' is doubled whether or not the argument is quoted: 50% becomes 50%%.
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string ExecFromCommand(const std::string& command, bool fileArgument) {
  std::string exec;
  std::vector<std::string> args = SplitCommandLine(command);
  // GLib looks the program up before it undoes "%%", so a program path with '%' would
  // make the entry unusable there: such a program is started through sh, as "$0".
  if (!args.empty() && args[0].find('%') != std::string::npos)
    exec = "/bin/sh -c " + QuoteExecArgument("exec \"$0\" \"$@\"");
  for (const std::string& arg : args) {
    if (!exec.empty()) exec += ' ';
    // Only whole arguments become %f; x%1 stays literal as x%%1.
    if (fileArgument && (arg == "%1" || arg == "%L" || arg == "%l"))
      exec += "%f";
    else
      exec += QuoteExecArgument(arg);
  }
  return exec;
}

std::string EscapeDesktopValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DesktopFileId(const QString& text) {
  std::string out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                      u == '_' || u == '-' || u == '.';
    // Each UTF-16 unit is tested alone, so a character outside ASCII becomes '_', or "__" for a
    // surrogate pair.
    out += keep ? char(u) : '_';
  }
  // ".cfg" becomes "_.cfg" and "" becomes "_".
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out;
}

}  // namespace platform
