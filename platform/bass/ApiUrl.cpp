// C interface: creating streams from http(s) URLs.
#include "platform/bass/Library.h"
#include "platform/bass/NetSource.h"
#include "platform/bass/bass.h"

using zbass::Library;
using zbass::SetError;

namespace zbass {
namespace {
// Formats a network stream may carry.
bool NetFormat(const FfmpegSource& s) {
  // The file list without libopenmpt, so module formats are refused over the network.
  const std::string f = s.formatName(), c = s.codecName();
  if (f == "mp3") return c.rfind("mp", 0) == 0;
  if (f == "ogg") return c.find("vorbis") != std::string::npos;
  return f == "wav" || f == "aiff";
}
}  // namespace
}  // namespace zbass

extern "C" {

HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                             void* user) {
  Library& lib = Library::get();
  if (!lib.inited()) return SetError(BASS_ERROR_INIT), 0;
  if (!url || !*url) return SetError(BASS_ERROR_FILEOPEN), 0;
  // A start offset is not offered.
  if (offset) return SetError(BASS_ERROR_NOTAVAIL), 0;
  std::string u = (flags & BASS_UNICODE)
                      ? zbass::Utf16ToUtf8(reinterpret_cast<const char16_t*>(url))
                      : std::string(url);
  zbass::NetOptions opt;
  // Timeout and playlist settings are copied when the stream is made, so later BASS_SetConfig
  // calls do not change this stream.
  opt.timeoutMs = lib.netTimeout;
  opt.playlists = lib.netPlaylist != 0;
  opt.proc = proc;
  opt.user = user;
  auto src = std::make_unique<zbass::NetSource>();
  int r = src->open(u, opt);
  // A stream that opened but carries another format is refused with BASS_ERROR_FILEFORM, and src
  // is destroyed on return.
  if (r == BASS_OK && !zbass::NetFormat(*src)) r = BASS_ERROR_FILEFORM;
  if (r != BASS_OK) return SetError(r), 0;
  // true marks the stream as a network stream, so StreamFilePath gives the empty text for it.
  auto s = std::make_shared<zbass::Stream>(lib.newHandle(), std::move(src), flags, true, u);
  HSTREAM h = lib.add(s);
  SetError(h ? BASS_OK : BASS_ERROR_INIT);
  return h;
}

}  // extern "C"
