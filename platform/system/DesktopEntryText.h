// Text of freedesktop.org desktop entries made from registry commands: splitting a
// command line, quoting Exec arguments by the Desktop Entry rules, escaping values, ids.
// Used by the registry's desktop effects; pure functions, no files.
#pragma once
#include <QString>

#include <string>
#include <vector>

namespace platform {

// Splits a command as the registry holds it ("<program>" args...). A quoted program path
// is taken whole when it names an existing file, even if it holds quotes itself (paths
// are quoted by plain concatenation); the rest splits as a parameter text.
std::vector<std::string> SplitCommandLine(const std::string& command);

// One argument for an Exec key: quoted when it holds a reserved character, with '"', '`',
// '$' and '\' escaped inside the quotes and '%' doubled.
std::string QuoteExecArgument(const std::string& arg);

// The Exec key of a command. fileArgument: the arguments "%1" and "%L" become the field
// code %f (the file opened); otherwise every '%' is literal. A program path holding '%'
// is started as sh -c 'exec "$0" "$@"' <program> ..., which every launcher reads alike.
std::string ExecFromCommand(const std::string& command, bool fileArgument);

// A value of type string/localestring: '\', newline, tab and carriage return escaped.
std::string EscapeDesktopValue(const std::string& value);

// A file name (without extension) made of text: letters, digits, '_', '-' and '.' kept,
// everything else '_'; never empty and never starting with '.'.
std::string DesktopFileId(const QString& text);

}  // namespace platform
