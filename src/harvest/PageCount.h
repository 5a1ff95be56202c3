#pragma once

#include <optional>
#include <string_view>

namespace velkor {

// The number of results pages a page-count text asks for. The text follows
// the integer rules of the sales column; a text those rules reject, or a count
// below 1, gives nothing.
std::optional<int> ReadPageCount(std::u16string_view text);

}  // namespace velkor
