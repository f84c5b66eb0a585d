// C interface: creating streams from files, freeing them, their file positions.
#include "platform/bass/FfmpegSource.h"
#include "platform/bass/Library.h"
#include "platform/bass/PluginSource.h"
#include "platform/bass/StreamFile.h"
#include "platform/bass/bass.h"

#include <sys/stat.h>

using zbass::Library;
using zbass::SetError;

namespace zbass {

namespace {

// Formats the library plays itself (FFmpeg's demuxers, then decoders); others need a plug-in.
constexpr char kBuiltInFormats[] = "mp3,ogg,wav,aiff,libopenmpt";

// The container and the codec both have to match. An ogg holding something other than vorbis is
// refused here and goes on to the plug-ins.
bool BuiltIn(const FfmpegSource& s) {
  const std::string f = s.formatName(), c = s.codecName();
  if (f == "mp3") return c.rfind("mp", 0) == 0;  // layers 1 to 3
  if (f == "ogg") return c.find("vorbis") != std::string::npos;
  return f == "wav" || f == "aiff" || f == "libopenmpt";
}

std::unique_ptr<Source> OpenFile(const std::string& path, DWORD flags, int* err) {
  struct stat st;
  // Empty paths, missing paths and anything that is not a regular file fail before FFmpeg is
  // tried.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *err = BASS_ERROR_FILEOPEN;
    return nullptr;
  }
  auto src = std::make_unique<FfmpegSource>();
  OpenRules rules;
  rules.formats = kBuiltInFormats;
  rules.headerLength = (flags & BASS_STREAM_HEADERLENGTH) != 0;
  // "file:" keeps names with a colon from being read as protocols.
  int r = src->open("file:" + path, nullptr, nullptr, rules);
  // A file that opened with a codec not built in is closed, and the plug-ins are tried.
  if (r == BASS_OK && BuiltIn(*src)) return src;
  src.reset();
  // Open and memory errors end the search; any other failure falls through to the plug-ins.
  if (r == BASS_ERROR_FILEOPEN || r == BASS_ERROR_MEM) {
    *err = r;
    return nullptr;
  }
  for (auto& p : Library::get().plugins()) {
    BASSPLUGIN_SOURCE ps{};
    // Plug-ins are tried in library order and the first usable one wins. They get the bare path,
    // without "file:".
    if (p->entry->open(path.c_str(), &ps) != BASS_OK) continue;
    // A plug-in that accepts the file but reports no rate, a channel count other than 1 or 2, or
    // no read function is closed, if it gave a close, and skipped.
    if (ps.freq == 0 || (ps.chans != 1 && ps.chans != 2) || !ps.read) {
      if (ps.close) ps.close(ps.ctx);
      continue;
    }
    return std::make_unique<PluginSource>(p, ps);
  }
  *err = r == BASS_ERROR_FORMAT ? r : BASS_ERROR_FILEFORM;
  return nullptr;
}

}  // namespace

std::string StreamFilePath(DWORD handle) {
  auto s = Library::get().find(handle);
  // Network streams and unknown handles give the empty text.
  return s && !s->isNet() ? s->path() : std::string();
}

}  // namespace zbass

extern "C" {

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length,
                              DWORD flags) {
  Library& lib = Library::get();
  if (!lib.inited()) return SetError(BASS_ERROR_INIT), 0;
  // Memory streams and file sections are not offered.
  if (mem || offset || length) return SetError(BASS_ERROR_NOTAVAIL), 0;
  if (!file) return SetError(BASS_ERROR_FILEOPEN), 0;
  std::string path = (flags & BASS_UNICODE)
                         ? zbass::Utf16ToUtf8(static_cast<const char16_t*>(file))
                         : std::string(static_cast<const char*>(file));
  int err = BASS_OK;
  auto src = zbass::OpenFile(path, flags, &err);
  if (!src) return SetError(err), 0;
  auto s = std::make_shared<zbass::Stream>(lib.newHandle(), std::move(src), flags, false, path);
  // add returning 0 is reported as BASS_ERROR_INIT.
  HSTREAM h = lib.add(s);
  SetError(h ? BASS_OK : BASS_ERROR_INIT);
  return h;
}

BOOL BASS_StreamFree(HSTREAM handle) {
  // Handle 0 fails without a lookup.
  bool ok = handle && Library::get().remove(handle);
  SetError(ok ? BASS_OK : BASS_ERROR_HANDLE);
  return ok;
}

QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode) {
  auto s = Library::get().find(handle);
  if (!s) return SetError(BASS_ERROR_HANDLE), QWORD(-1);
  QWORD r = s->filePosition(mode);
  // All ones is a failure. A mode past BASS_FILEPOS_END is reported as BASS_ERROR_ILLTYPE, any
  // other mode as BASS_ERROR_NOTAVAIL.
  SetError(r == QWORD(-1) ? (mode > BASS_FILEPOS_END ? BASS_ERROR_ILLTYPE : BASS_ERROR_NOTAVAIL)
                          : BASS_OK);
  return r;
}

}  // extern "C"
