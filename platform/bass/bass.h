// The audio library's C interface: devices, file and URL streams, channel control,
// parametric equaliser effects, sample and FFT data, end syncs, network settings and
// plug-ins. Implemented over FFmpeg (decoding), SDL2 (output) and our own DSP.
// Used by the audio engine; plug-ins include bass_plugin.h instead.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int BOOL;
typedef DWORD HSTREAM;
typedef DWORD HCHANNEL;
typedef DWORD HSYNC;
typedef DWORD HFX;
typedef DWORD HPLUGIN;

#define BASSVERSION 0x204

// Error codes (BASS_ErrorGetCode).
#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2
#define BASS_ERROR_DRIVER 3
#define BASS_ERROR_HANDLE 5
#define BASS_ERROR_FORMAT 6
#define BASS_ERROR_POSITION 7
#define BASS_ERROR_INIT 8
#define BASS_ERROR_START 9
#define BASS_ERROR_ALREADY 14
#define BASS_ERROR_ILLTYPE 19
#define BASS_ERROR_ILLPARAM 20
#define BASS_ERROR_DEVICE 23
#define BASS_ERROR_NOPLAY 24
#define BASS_ERROR_NOTAVAIL 37
#define BASS_ERROR_DECODE 38
#define BASS_ERROR_TIMEOUT 40
#define BASS_ERROR_FILEFORM 41
#define BASS_ERROR_ENDED 45
#define BASS_ERROR_UNKNOWN -1

// Configuration options (BASS_SetConfig).
#define BASS_CONFIG_NET_TIMEOUT 11
#define BASS_CONFIG_NET_PREBUF 15
#define BASS_CONFIG_NET_PLAYLIST 21

// Flags.
#define BASS_UNICODE 0x80000000
#define BASS_STREAM_DECODE 0x200000
// A file whose header gives the rate, channels and length of its audio is opened on that
// alone, without probing its streams: quicker where only its length and tags are wanted.
#define BASS_STREAM_HEADERLENGTH 0x400000

// Positions, attributes, syncs, effects, data.
#define BASS_POS_BYTE 0
#define BASS_ATTRIB_VOL 2
#define BASS_SYNC_END 2
#define BASS_SYNC_ONETIME 0x80000000
#define BASS_FX_DX8_PARAMEQ 7
#define BASS_DATA_FFT256 0x80000000
#define BASS_DATA_FFT512 0x80000001
#define BASS_DATA_FFT2048 0x80000003
#define BASS_DATA_FFT4096 0x80000004
#define BASS_DATA_FFT1024 0x80000002
#define BASS_FILEPOS_CURRENT 0
#define BASS_FILEPOS_DOWNLOAD 1
#define BASS_FILEPOS_END 2

// Channel states (BASS_ChannelIsActive).
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

typedef void (*DOWNLOADPROC)(const void* buffer, DWORD length, void* user);
typedef void (*SYNCPROC)(HSYNC handle, DWORD channel, DWORD data, void* user);

typedef struct BASS_DX8_PARAMEQ {
  float fCenter;     // Hz
  float fBandwidth;  // semitones
  float fGain;       // dB
} BASS_DX8_PARAMEQ;

typedef struct BASS_PLUGINFORM {
  DWORD ctype;       // channel type
  const char* name;  // format description
  const char* exts;  // file patterns, "*.flac;*.fla"
} BASS_PLUGINFORM;

typedef struct BASS_PLUGININFO {
  DWORD version;
  DWORD formatc;
  const BASS_PLUGINFORM* formats;
} BASS_PLUGININFO;

DWORD BASS_GetVersion(void);
int BASS_ErrorGetCode(void);

BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* clsid);
BOOL BASS_Free(void);
BOOL BASS_Start(void);
BOOL BASS_Stop(void);
BOOL BASS_SetConfig(DWORD option, DWORD value);
DWORD BASS_GetConfig(DWORD option);
BOOL BASS_SetVolume(float volume);
float BASS_GetVolume(void);

HPLUGIN BASS_PluginLoad(const char* file, DWORD flags);  // BASS_UNICODE: file is UTF-16
BOOL BASS_PluginFree(HPLUGIN handle);                     // 0 frees all
const BASS_PLUGININFO* BASS_PluginGetInfo(HPLUGIN handle);

// file is UTF-8, or UTF-16 (char16_t) with BASS_UNICODE.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length,
                              DWORD flags);
HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                             void* user);
BOOL BASS_StreamFree(HSTREAM handle);
QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode);

DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelStop(DWORD handle);
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC proc, void* user);
BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);
HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority);
BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx);
BOOL BASS_FXSetParameters(HFX handle, const void* params);
BOOL BASS_FXGetParameters(HFX handle, void* params);
// length 2048: latest output samples (bytes); BASS_DATA_FFT1024: 512 floats. Returns bytes
// written, or (DWORD)-1 on failure.
// FFT: magnitudes of the latest 1024 frames (channels averaged) under a Hann window; a
// full-scale sine at the centre of bin k gives about 1.0 at entry k (entry k covers k x
// rate / 1024 Hz). Decode channels (BASS_STREAM_DECODE) return their next data instead.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
DWORD BASS_ChannelGetLevel(DWORD handle);  // left low word, right high word, 0..32768

#ifdef __cplusplus
}
#endif
