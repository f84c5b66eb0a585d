// The desktop shell's "open" of a text: a URL, a file, or a bare host name (as http://).
#pragma once
#include <QString>

namespace platform {

bool ShellOpen(const QString& text);

}  // namespace platform
