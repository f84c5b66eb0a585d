// 8-bit tag text as Chinese collections store it: GBK/GB18030 where the bytes read as such,
// Latin-1 otherwise. Used by the tag reader's TagLib string handlers.
#pragma once
#include <string>

namespace ztags {

// True when bytes (with some non-ASCII) are well-formed GB18030 of the kind Chinese text
// gives, rather than Latin-1 letters.
bool LooksLikeGbk(const std::string& bytes);
// UTF-8 of 8-bit tag text: GB18030 when it looks so, else Latin-1.
std::string EightBitToUtf8(const std::string& bytes);

}  // namespace ztags
