#pragma once

#include <cstddef>
#include <string_view>

namespace velkor {

// Position of the first occurrence of marker in text at or after from, or npos.
// An empty marker occurs at from. Pages are megabytes and markers are looked
// for a dozen times per shop, so short markers are looked for eight units at a
// time and long ones skip ahead.
std::size_t FindMarker(std::u16string_view text, std::u16string_view marker, std::size_t from = 0);

}  // namespace velkor
