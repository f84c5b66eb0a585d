// The file behind a stream of the audio library, for the tag reader.
// Used by platform/tags only.
#pragma once
#include "platform/bass/bass.h"

#include <string>

namespace zbass {

// UTF-8 path of the file a stream was created from; empty for URL streams and stale handles.
std::string StreamFilePath(DWORD handle);

}  // namespace zbass
