#pragma once

#include <optional>
#include <string_view>

namespace velkor {

// The number of results pages a page-count text asks for. The text follows
// the integer rules of the sales column; a text those rules reject, or a count
// below 1, gives nothing.
std::optional<int> ReadPageCount(std::u16string_view text);

// What refuses a start whose page-count text gives nothing.
inline constexpr char16_t kPageCountRefusal[] = u"请输入有效的页数";

}  // namespace velkor
