#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The text with every character that a terminal would act on or hide as
// U+FFFD: the C0 and C1 control characters (U+0000 to U+001F, U+007F to
// U+009F) and every format character (Unicode category Cf), the bidirectional
// controls among them. Shop titles and servers' status lines come from
// strangers; printed as they are, an escape sequence among them would move the
// cursor or retitle the terminal, and a bidirectional control would show the
// rest of the line in another order than it holds.
std::u16string ReplaceUnprintable(std::u16string_view text);

// The UTF-8 of ReplaceUnprintable(text), for standard error.
std::string PrintableText(std::u16string_view text);

}  // namespace velkor
