#pragma once

#include <string>
#include <string_view>

#include "net/CharsetTable.h"

namespace velkor {

// The ICU converter that decodes this character set under the name it was found by: the one of
// the encoding browsers read that name as, else ICU's own for the character set; empty when
// ICU has none.
std::string_view IcuConverterName(const Charset& charset);

// The bytes as text in that character set. Malformed bytes become U+FFFD and a byte-order
// mark stays in the text. A character set that ICU cannot decode gives one character per byte.
std::u16string DecodeCharset(const Charset& charset, std::string_view bytes);

}  // namespace velkor
