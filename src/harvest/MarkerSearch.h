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
// An empty marker occurs at from. Scans many code units per step, keyed on the
// marker's first and last unit, because pages are megabytes and markers are
// looked for a dozen times per shop.
std::size_t FindMarker(std::u16string_view text, std::u16string_view marker, std::size_t from = 0);

}  // namespace velkor
