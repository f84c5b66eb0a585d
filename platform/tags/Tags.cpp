// TAGS_Read over TagLib, with 8-bit ID3 and RIFF INFO text read as GBK where it is Chinese.
// A WAV file without an ID3v2 tag gives its RIFF INFO tag.
#include "platform/tags/tags.h"

#include "platform/bass/StreamFile.h"
#include "platform/tags/Gbk.h"

#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

namespace ztags {
namespace {

TagLib::String FromEightBit(const TagLib::ByteVector& data) {
  std::string bytes(data.data(), data.size());
  // ID3v1 fields are padded with NULs (or blanks).
  size_t end = bytes.find('\0');
  if (end != std::string::npos) bytes.resize(end);
  return TagLib::String(EightBitToUtf8(bytes), TagLib::String::UTF8);
}

class Id3v1Text : public TagLib::ID3v1::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    return FromEightBit(data).stripWhiteSpace();
  }
};

class Id3v2Latin1Text : public TagLib::ID3v2::Latin1StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    return FromEightBit(data);
  }
};

// Well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Continuation bytes, value bits of the lead, and the least value of that length.
    size_t more = 0;
    uint32_t cp = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
      more = 1;
      cp = lead & 0x1F;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2;
      cp = lead & 0x0F;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3;
      cp = lead & 0x07;
      least = 0x10000;
    } else {
      return false;
    }
    if (i + more >= s.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// RIFF INFO text has no declared encoding: UTF-8 as current tools write it, else the 8-bit
// text of the system that wrote it.
class InfoText : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    std::string bytes(data.data(), data.size());
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));  // fields end with a NUL
    if (IsUtf8(bytes)) return TagLib::String(bytes, TagLib::String::UTF8);
    return FromEightBit(data);
  }
};

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    static Id3v1Text v1;
    static Id3v2Latin1Text v2;
    static InfoText info;
    TagLib::ID3v1::Tag::setStringHandler(&v1);
    TagLib::ID3v2::Tag::setLatin1StringHandler(&v2);
    TagLib::RIFF::Info::Tag::setStringHandler(&info);
  });
}

// The tag TAGS_Read takes: a WAV file's own tag is ID3v2 only, so without one its INFO tag.
const TagLib::Tag* TagOf(const TagLib::FileRef& file) {
  if (file.isNull()) return nullptr;
  if (const auto* wav = dynamic_cast<const TagLib::RIFF::WAV::File*>(file.file()))
    if (!wav->hasID3v2Tag() && wav->hasInfoTag()) return wav->InfoTag();
  return file.tag();
}

// The texts TAGS_Read gives of one file.
struct TagTexts {
  bool found = false;
  std::string title, artist, album, genre, comment;
  unsigned year = 0, track = 0;
};

TagTexts ReadTexts(const std::string& path) {
  InstallHandlers();
  TagLib::FileRef file(path.c_str(), false);
  const TagLib::Tag* tag = TagOf(file);
  TagTexts t;
  if (!tag) return t;
  t.found = true;
  t.title = tag->title().to8Bit(true);
  t.artist = tag->artist().to8Bit(true);
  t.album = tag->album().to8Bit(true);
  t.genre = tag->genre().to8Bit(true);
  t.comment = tag->comment().to8Bit(true);
  t.year = tag->year();
  t.track = tag->track();
  return t;
}

// A stream's file is parsed once for all the fields asked of it on this thread.
const TagTexts& TextsOf(DWORD handle, const std::string& path) {
  thread_local DWORD lastHandle = 0;
  thread_local std::string lastPath;
  thread_local TagTexts last;
  if (handle != lastHandle || path != lastPath) {
    last = ReadTexts(path);
    lastHandle = handle;
    lastPath = path;
  }
  return last;
}

std::string Field(const TagTexts& t, const std::string& code) {
  if (code == "TITL") return t.title;
  if (code == "ARTI") return t.artist;
  if (code == "ALBM") return t.album;
  if (code == "GNRE") return t.genre;
  if (code == "CMNT") return t.comment;
  if (code == "YEAR") return t.year ? std::to_string(t.year) : std::string();
  if (code == "TRCK") return t.track ? std::to_string(t.track) : std::string();
  return "%" + code;
}

}  // namespace
}  // namespace ztags

extern "C" const char* TAGS_Read(DWORD handle, const char* fmt) {
  thread_local std::string result;
  result.clear();
  if (!fmt) return result.c_str();
  std::string path = zbass::StreamFilePath(handle);
  if (path.empty()) return result.c_str();
  const ztags::TagTexts& tag = ztags::TextsOf(handle, path);
  if (!tag.found) return result.c_str();
  const std::string f(fmt);
  for (size_t i = 0; i < f.size();) {
    if (f[i] == '%' && i + 5 <= f.size()) {
      result += ztags::Field(tag, f.substr(i + 1, 4));
      i += 5;
    } else {
      result += f[i++];
    }
  }
  return result.c_str();
}
