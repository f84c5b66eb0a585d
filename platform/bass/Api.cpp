// C interface: version, errors, device, settings, output volume and plug-ins.
#include "platform/bass/Library.h"
#include "platform/bass/bass.h"

using zbass::Library;
using zbass::SetError;

namespace {
// Records code as the per-call error and returns true only for BASS_OK, so each successful call
// also clears the error.
BOOL result(int code) {
  SetError(code);
  return code == BASS_OK;
}
}  // namespace

extern "C" {

// Always reports 0x02040100.
DWORD BASS_GetVersion(void) { return 0x02040000u | 0x0100u; }

int BASS_ErrorGetCode(void) { return zbass::GetError(); }

// Only device and freq reach Library::init; the last three arguments are ignored.
BOOL BASS_Init(int device, DWORD freq, DWORD, void*, const void*) {
  return result(Library::get().init(device, freq));
}

BOOL BASS_Free(void) { return result(Library::get().free()); }

BOOL BASS_Start(void) { return result(Library::get().start()); }

BOOL BASS_Stop(void) { return result(Library::get().stop()); }

BOOL BASS_SetConfig(DWORD option, DWORD value) {
  Library& lib = Library::get();
  switch (option) {
    case BASS_CONFIG_NET_TIMEOUT:
      lib.netTimeout = value;
      break;
    case BASS_CONFIG_NET_PREBUF:
      // Values over 100 are clamped, so 150 is stored as 100.
      lib.netPrebuf = value > 100 ? 100 : value;
      break;
    case BASS_CONFIG_NET_PLAYLIST:
      lib.netPlaylist = value;
      break;
    default:
      // Any other option changes nothing and fails with BASS_ERROR_ILLTYPE.
      return result(BASS_ERROR_ILLTYPE);
  }
  return result(BASS_OK);
}

DWORD BASS_GetConfig(DWORD option) {
  Library& lib = Library::get();
  SetError(BASS_OK);
  switch (option) {
    case BASS_CONFIG_NET_TIMEOUT:
      return lib.netTimeout;
    case BASS_CONFIG_NET_PREBUF:
      return lib.netPrebuf;
    case BASS_CONFIG_NET_PLAYLIST:
      return lib.netPlaylist;
    default:
      SetError(BASS_ERROR_ILLTYPE);
      // All ones is the failure value; the error code tells it apart from a stored value.
      return DWORD(-1);
  }
}

BOOL BASS_SetVolume(float volume) {
  if (!Library::get().inited()) return result(BASS_ERROR_INIT);
  // The test is written negated so that NaN is refused too.
  if (!(volume >= 0.0f && volume <= 1.0f)) return result(BASS_ERROR_ILLPARAM);
  Library::get().masterVolume = volume;
  return result(BASS_OK);
}

float BASS_GetVolume(void) {
  if (!Library::get().inited()) {
    SetError(BASS_ERROR_INIT);
    return -1.0f;
  }
  SetError(BASS_OK);
  return Library::get().masterVolume;
}

HPLUGIN BASS_PluginLoad(const char* file, DWORD flags) {
  if (!file) {
    SetError(BASS_ERROR_FILEOPEN);
    return 0;
  }
  // With BASS_UNICODE the pointer is read as UTF-16 and converted to UTF-8.
  std::string name = (flags & BASS_UNICODE)
                         ? zbass::Utf16ToUtf8(reinterpret_cast<const char16_t*>(file))
                         : std::string(file);
  int err = BASS_OK;
  HPLUGIN h = Library::get().loadPlugin(name, &err);
  // err is only reported when loadPlugin returned handle 0.
  SetError(h ? BASS_OK : err);
  return h;
}

BOOL BASS_PluginFree(HPLUGIN handle) {
  return result(Library::get().freePlugin(handle) ? BASS_OK : BASS_ERROR_HANDLE);
}

const BASS_PLUGININFO* BASS_PluginGetInfo(HPLUGIN handle) {
  const BASS_PLUGININFO* info = Library::get().pluginInfo(handle);
  SetError(info ? BASS_OK : BASS_ERROR_HANDLE);
  return info;
}

}  // extern "C"
