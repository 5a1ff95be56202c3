#pragma once

#include <cstddef>
#include <string_view>

namespace velkor {

// A blank is any code unit from U+0000 to U+0020; other Unicode spaces are text.
constexpr bool IsBlank(char16_t unit) {
  return unit <= u' ';
}

// The text without blanks at either end.
std::u16string_view TrimBlanks(std::u16string_view text);

// Position of the first occurrence of marker in text at or after from, or npos.
// An empty marker occurs at from. Pages are megabytes and markers are looked
// for a dozen times per shop, so short markers are looked for eight units at a
// time and long ones skip ahead.
std::size_t FindMarker(std::u16string_view text, std::u16string_view marker, std::size_t from = 0);

}  // namespace velkor
