#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The UTF-8 of a text for standard error, with every C0 and C1 control
// character (U+0000 to U+001F, U+007F to U+009F) as U+FFFD. Shop titles and
// servers' status lines come from strangers; printed as they are, an escape
// sequence among them would move the cursor or retitle the terminal.
std::string PrintableText(std::u16string_view text);

}  // namespace velkor
