// Edits the text of a mimeapps.list: sets our default applications and added
// associations, drops those of entries we no longer provide, keeps everything else.
// Used by the registry's desktop effects; a pure function, no files.
#pragma once
#include <map>
#include <set>
#include <string>

namespace platform {

// defaults: MIME type -> desktop file name ("Zolta_MP3.desktop"). ours: every desktop file
// name we may have written before; their old defaults and associations are removed unless
// defaults names them again. Applying the same arguments twice gives the same text.
std::string UpdateMimeApps(const std::string& text,
                           const std::map<std::string, std::string>& defaults,
                           const std::set<std::string>& ours);

}  // namespace platform
