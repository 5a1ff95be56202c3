#pragma once

#include <string>
#include <string_view>

namespace velkor {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// The UTF-8 of a text that is stored or written, with every U+0000 as
// U+FFFD. A NUL ends a C string, so one store would cut the text there,
// another keep it and a file take it raw; every text stored or written takes
// this one rule instead.
std::string ReplaceNul(std::string utf8);

// UTF-8 to UTF-16; every malformed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view bytes);

}  // namespace velkor
