// File helpers of the registry's desktop effects: atomic writes that touch a file only
// when its content changes, removal of our own entries only, and icons made usable
// for desktops (an .ico becomes a PNG). Used by DesktopIntegration only.
#pragma once
#include <QByteArray>
#include <QString>

#include <string>

namespace platform {

// Writes bytes to path (making its folder) through a temporary file and rename, unless
// the file holds them already. True when the file was written. Throws std::runtime_error.
bool WriteFileIfChanged(const std::string& path, const QByteArray& bytes);
// True when a file was removed.
bool RemoveFile(const std::string& path);
// Removes path only when it holds the line marker (an entry we wrote).
bool RemoveOwnFile(const std::string& path, const std::string& marker);
// The file's bytes; empty when it is missing. *ok (when given) is false when the file is
// there but could not be read whole.
std::string ReadFileText(const std::string& path, bool* ok = nullptr);

// The icon a desktop entry names for source: a PNG, SVG or XPM as it is; an .ico (or any
// other picture Qt reads) converted to a PNG at pngPath, its largest image. Empty when
// source is no usable picture.
std::string InstallIcon(const QString& source, const std::string& pngPath);

}  // namespace platform
