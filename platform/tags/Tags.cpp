// TAGS_Read over TagLib, with 8-bit ID3 text read as GBK where it is Chinese.
#include "platform/tags/tags.h"

#include "platform/bass/StreamFile.h"
#include "platform/tags/Gbk.h"

#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/tag.h>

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

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    static Id3v1Text v1;
    static Id3v2Latin1Text v2;
    TagLib::ID3v1::Tag::setStringHandler(&v1);
    TagLib::ID3v2::Tag::setLatin1StringHandler(&v2);
  });
}

std::string Field(const TagLib::Tag* tag, const std::string& code) {
  if (code == "TITL") return tag->title().to8Bit(true);
  if (code == "ARTI") return tag->artist().to8Bit(true);
  if (code == "ALBM") return tag->album().to8Bit(true);
  if (code == "GNRE") return tag->genre().to8Bit(true);
  if (code == "CMNT") return tag->comment().to8Bit(true);
  if (code == "YEAR") return tag->year() ? std::to_string(tag->year()) : std::string();
  if (code == "TRCK") return tag->track() ? std::to_string(tag->track()) : std::string();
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
  ztags::InstallHandlers();
  TagLib::FileRef file(path.c_str(), false);
  const TagLib::Tag* tag = file.isNull() ? nullptr : file.tag();
  if (!tag) return result.c_str();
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
