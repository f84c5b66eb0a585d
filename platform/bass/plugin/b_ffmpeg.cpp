// Plug-in b_ffmpeg.so: the audio types beyond the library's own (FLAC, AAC/M4A, AC3, APE,
// TTA, WMA, WavPack, Opus), decoded through FFmpeg.
#include "platform/bass/FfmpegSource.h"
#include "platform/bass/bass_plugin.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// One row names the demuxer and codec prefix under which a file is given a channel type.
struct Format {
  DWORD ctype;
  const char* demuxer;  // FFmpeg's demuxer name
  const char* codec;    // decoder name prefix, "" for any
};

// Channel types as the library numbers them.
constexpr DWORD kFlac = 0x10900, kAac = 0x10b00, kMp4 = 0x10b01, kAc3 = 0x11000,
                kApe = 0x10700, kTta = 0x10f00, kWma = 0x10300, kWv = 0x10500,
                kOpus = 0x11200;

const BASS_PLUGINFORM kForms[] = {
    {kFlac, "Free Lossless Audio Codec", "*.flac;*.fla"},
    {kAac, "Advanced Audio Coding", "*.aac"},
    {kMp4, "MPEG-4 audio", "*.m4a;*.mp4"},
    {kAc3, "Dolby Digital AC-3", "*.ac3"},
    {kApe, "Monkey's Audio", "*.ape"},
    {kTta, "True Audio", "*.tta"},
    {kWma, "Windows Media Audio", "*.wma"},
    {kWv, "WavPack", "*.wv"},
    {kOpus, "Opus", "*.opus"},
};

// Searched in order: the first row whose demuxer equals FFmpeg's name and whose prefix starts the
// codec name wins, and an empty prefix matches any codec.
const Format kDecoders[] = {
    {kFlac, "flac", "flac"},
    {kFlac, "ogg", "flac"},
    {kAac, "aac", "aac"},
    {kMp4, "mov,mp4,m4a,3gp,3g2,mj2", "aac"},
    {kMp4, "mov,mp4,m4a,3gp,3g2,mj2", "alac"},
    {kAc3, "ac3", ""},
    {kAc3, "eac3", ""},
    {kApe, "ape", "ape"},
    {kTta, "tta", "tta"},
    {kWma, "asf", "wma"},
    {kWv, "wv", "wavpack"},
    {kOpus, "ogg", "opus"},
    {kOpus, "ogg", "libopus"},
};

// The demuxers of kDecoders.
constexpr char kDemuxers[] = "flac,ogg,aac,mov,ac3,eac3,ape,tta,asf,wv";

using zbass::FfmpegSource;

// Thin adapters from the plug-in's C function pointers to the FfmpegSource stored in ctx.
int Read(void* ctx, int16_t* out, int frames) {
  return static_cast<FfmpegSource*>(ctx)->read(out, frames);
}
// The bool result becomes 0 or -1, the codes bass_plugin.h gives for seek.
int Seek(void* ctx, int64_t frame) { return static_cast<FfmpegSource*>(ctx)->seek(frame) ? 0 : -1; }
int64_t FilePos(void* ctx) { return static_cast<FfmpegSource*>(ctx)->filePosition(); }
// Close is the only place the source made in Open is deleted.
void Close(void* ctx) { delete static_cast<FfmpegSource*>(ctx); }

// Only the listed demuxers are tried. Every open failure except BASS_ERROR_FILEOPEN is reported as
// BASS_ERROR_FILEFORM, the code for a file of none of these formats.
int Open(const char* file, BASSPLUGIN_SOURCE* out) {
  if (!file || !out) return BASS_ERROR_ILLPARAM;
  auto* src = new (std::nothrow) FfmpegSource();
  if (!src) return BASS_ERROR_MEM;
  zbass::OpenRules rules;
  rules.formats = kDemuxers;
  int r = src->open(std::string("file:") + file, nullptr, nullptr, rules);
  if (r != BASS_OK) {
    delete src;
    return r == BASS_ERROR_FILEOPEN ? r : BASS_ERROR_FILEFORM;
  }
  const std::string demuxer = src->formatName(), codec = src->codecName();
  for (const auto& f : kDecoders) {
    // rfind from position 0 tests whether f.codec is a prefix of codec.
    if (demuxer != f.demuxer || codec.rfind(f.codec, 0) != 0) continue;
    // Clears every field first, so no stale pointer is left in *out.
    std::memset(out, 0, sizeof *out);
    out->ctx = src;
    out->ctype = f.ctype;
    out->freq = DWORD(src->rate());
    out->chans = DWORD(src->channels());
    out->frames = src->lengthFrames();
    out->filelength = src->fileLength();
    out->read = &Read;
    out->seek = &Seek;
    out->filepos = &FilePos;
    out->close = &Close;
    return BASS_OK;
  }
  // A file FFmpeg opened but no row accepts is closed and refused.
  delete src;
  return BASS_ERROR_FILEFORM;
}

// The format count is derived from kForms, so adding a row there lists it.
const BASSPLUGIN_ENTRY kEntry = {
    BASSPLUGIN_ABI,
    {0x02040000u, DWORD(sizeof kForms / sizeof kForms[0]), kForms},
    &Open,
};

}  // namespace

// Named as BASSPLUGIN_ENTRY_NAME; default visibility keeps it exported even when other symbols are
// hidden.
extern "C" __attribute__((visibility("default"))) const BASSPLUGIN_ENTRY* BASSplugin_Entry(void) {
  return &kEntry;
}
