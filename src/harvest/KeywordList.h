#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The keywords of a keyword list text: "|" and blanks (U+0001 to U+0020)
// separate, double quotes group and a doubled one inside stands for itself.
// Items may be empty; duplicates stay.
std::vector<std::u16string> SplitKeywordList(std::u16string_view text);

}  // namespace velkor
