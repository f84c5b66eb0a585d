// Well-known folders of this desktop: application data, program, private temp, runtime.
// Used by every layer and subsystem; nothing here knows the player.
#pragma once
#include <string>

namespace platform {

// $XDG_DATA_HOME, else $HOME/.local/share; no trailing '/'; empty when neither is set.
std::string AppDataDir();
// $XDG_CONFIG_HOME, else $HOME/.config; no trailing '/'; empty when neither is set.
std::string ConfigDir();
// Folder of the running executable (/proc/self/exe), ending in '/'.
std::string ProgramDir();
// $XDG_CACHE_HOME/Zolta/tmp, else $HOME/.cache/Zolta/tmp: created 0700, owned by the user,
// not a link, ending in '/'. Throws std::runtime_error when it cannot be made so.
std::string UserTempDir();
// $XDG_RUNTIME_DIR when set, else a private 0700 folder of the user's; owner, mode and
// "not a link" are checked. Ends in '/'. Throws std::runtime_error when unsafe.
std::string RuntimeDir();

// Creates the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& dir);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);

}  // namespace platform
