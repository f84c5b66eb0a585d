// Tag text of the file behind an audio stream, over TagLib.
// Used by the audio engine.
#pragma once
#include "platform/bass/bass.h"

#ifdef __cplusplus
extern "C" {
#endif

// fmt: "%TITL", "%ARTI" or "%ALBM". Returns UTF-8 text valid until the next call on this
// thread; "" when the stream has no such tag or is not a file stream.
const char* TAGS_Read(DWORD handle, const char* fmt);

#ifdef __cplusplus
}
#endif
