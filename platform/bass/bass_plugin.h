// Entry point of an audio library plug-in (b_*.so): its formats and a function that opens
// files of them as 16-bit PCM sources. Included by plug-ins and by the library's loader.
#pragma once
#include "platform/bass/bass.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BASSPLUGIN_ABI 1
#define BASSPLUGIN_ENTRY_NAME "BASSplugin_Entry"

// An opened source: 16-bit interleaved PCM, 1 or 2 channels, at its own rate.
typedef struct BASSPLUGIN_SOURCE {
  void* ctx;
  DWORD ctype;         // channel type, one of the plug-in's formats
  DWORD freq;          // sample rate
  DWORD chans;         // 1 or 2
  int64_t frames;      // length in frames, -1 when unknown
  int64_t filelength;  // bytes, -1 when unknown
  // Frames read into out (chans samples each); 0 at the end, negative on failure.
  int (*read)(void* ctx, int16_t* out, int frames);
  // 0 when the next read starts at frame.
  int (*seek)(void* ctx, int64_t frame);
  // Byte offset of the reader in the file.
  int64_t (*filepos)(void* ctx);
  void (*close)(void* ctx);
} BASSPLUGIN_SOURCE;

typedef struct BASSPLUGIN_ENTRY {
  DWORD abi;  // BASSPLUGIN_ABI
  BASS_PLUGININFO info;
  // Opens a file by UTF-8 name. Returns BASS_OK and fills *out, or an error code:
  // BASS_ERROR_FILEFORM when the file is none of the plug-in's formats.
  int (*open)(const char* file, BASSPLUGIN_SOURCE* out);
} BASSPLUGIN_ENTRY;

typedef const BASSPLUGIN_ENTRY* (*BASSPLUGIN_ENTRYPROC)(void);

#ifdef __cplusplus
}
#endif
