// Version of an executable, read from the ELF note ".note.zolta.version" that the
// build stamps into each program (cmake: zolta_stamp_version).
#pragma once
#include <string>

namespace platform {

// "a.b.c.d"; "0.0.0.0" for a file without the note or that cannot be read.
std::string GetFileVersion(const std::string& path);

}  // namespace platform
