#include "platform/tags/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace ztags {

bool LooksLikeGbk(const std::string& s) {
  bool wide = false;
  for (size_t i = 0; i < s.size();) {
    unsigned char a = static_cast<unsigned char>(s[i]);
    if (a < 0x80) {
      ++i;
      continue;
    }
    if (a == 0x80 || a == 0xFF || i + 1 >= s.size()) return false;
    unsigned char b = static_cast<unsigned char>(s[i + 1]);
    if (b >= 0x30 && b <= 0x39) {
      // Four-byte GB18030.
      if (i + 3 >= s.size()) return false;
      unsigned char c = static_cast<unsigned char>(s[i + 2]);
      unsigned char d = static_cast<unsigned char>(s[i + 3]);
      if (c < 0x81 || c > 0xFE || d < 0x30 || d > 0x39) return false;
      i += 4;
    } else {
      // Two bytes. A trail below 0x80 after a Latin-1 letter (0xC0 and up) is what
      // accented Latin-1 text looks like ("Müller"), so only leads below 0xA1, which
      // Latin-1 text never has, may take one.
      if (b < 0x40 || b == 0x7F || b == 0xFF) return false;
      if (b < 0x80 && a >= 0xA1) return false;
      i += 2;
    }
    wide = true;
  }
  return wide;
}

static std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

static bool Gb18030ToUtf8(const std::string& s, std::string* out) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == iconv_t(-1)) return false;
  std::vector<char> buf(s.size() * 4 + 16);
  char* in = const_cast<char*>(s.data());
  size_t inLeft = s.size();
  char* o = buf.data();
  size_t outLeft = buf.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1) || inLeft != 0) return false;
  out->assign(buf.data(), size_t(o - buf.data()));
  return true;
}

std::string EightBitToUtf8(const std::string& bytes) {
  std::string out;
  if (LooksLikeGbk(bytes) && Gb18030ToUtf8(bytes, &out)) return out;
  return Latin1ToUtf8(bytes);
}

}  // namespace ztags
