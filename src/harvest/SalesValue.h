#pragma once

#include <cstdint>
#include <string_view>

namespace velkor {

// A sales text as a signed 32-bit integer: leading spaces, one optional sign,
// then decimal digits or hexadecimal ones after "$", "x", "X", "0x" or "0X",
// and nothing after them. Throws ConversionFailure for anything else and for
// decimal values outside the 32-bit range. Allocates nothing unless it throws.
std::int32_t SalesValue(std::u16string_view text);

}  // namespace velkor
