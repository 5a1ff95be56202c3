#pragma once

#include <string>
#include <string_view>

#include "platform/AnsiCodePage.h"

namespace velkor {

// The query-string form of a keyword or region name. The text first passes
// through the code page and back, so what the code page cannot hold goes out
// as its "?"; then letters, digits and !$'()*-.@_ stay, a space becomes "+",
// other ASCII becomes %XX and every other character the %XX of its UTF-8
// bytes (a surrogate pair as one character, a lone surrogate as U+FFFD).
std::u16string UrlEncodeKeyword(std::u16string_view text,
                                const AnsiCodePage& codePage = AnsiCodePage::System());

}  // namespace velkor
