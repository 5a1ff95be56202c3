// Converts any UTF-16 text: it either fails with the message naming the text
// or gives the value that an independent reading of the same rules gives.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Utf16Input.h"
#include "harvest/ConversionFailure.h"
#include "harvest/SalesValue.h"

namespace {

// The rules again, read with std::from_chars on an ASCII copy.
std::optional<std::int32_t> ExpectedValue(const std::u16string& text) {
  std::string ascii;
  for (const char16_t c : text) {
    // Must come before the narrowing cast, which would turn U+0131 into "1".
    if (c > 0x7F)
      return std::nullopt;
    ascii += static_cast<char>(c);
  }
  std::string_view rest = ascii;
  // Only leading spaces are skipped. A text of spaces alone gives npos, which the clamp turns into
  // the whole length.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  const bool negative = rest.starts_with('-');
  // One sign at most is taken; in "--5" the second one reaches from_chars, which refuses it for an
  // unsigned value.
  if (negative || rest.starts_with('+'))
    rest.remove_prefix(1);
  const bool hex = rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
                   rest.starts_with("0x") || rest.starts_with("0X");
  // A hex text that still begins with "0" here can only have the two-character prefix.
  if (hex)
    rest.remove_prefix(rest.starts_with('0') ? 2 : 1);
  if (rest.empty())
    return std::nullopt;
  // Leading zeros do not count towards the length limit, so "000000000007" is 7. Ten decimal
  // digits fit 64 bits with room to spare.
  const std::string_view significant =
      rest.substr(std::min(rest.find_first_not_of('0'), rest.size()));
  if (significant.size() > (hex ? 8u : 10u))
    return std::nullopt;
  std::uint64_t magnitude = 0;
  // A text of zeros alone has nothing significant left and keeps the magnitude 0; from_chars would
  // fail on an empty range.
  if (!significant.empty()) {
    const char* end = significant.data() + significant.size();
    const auto result = std::from_chars(significant.data(), end, magnitude, hex ? 16 : 10);
    if (result.ec != std::errc() || result.ptr != end)
      return std::nullopt;
  }
  // Hex digits are the 32 bits themselves: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1. Negating
  // unsigned wraps without overflow.
  if (hex) {
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. The
  // negation below runs in 64 bits because 2147483648 has no std::int32_t.
  if (magnitude > (negative ? 2147483648u : 2147483647u))
    return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::fuzz::Require;
  const std::u16string text = velkor::fuzz::Utf16Input(data, size);
  const auto expected = ExpectedValue(text);
  try {
    const std::int32_t value = velkor::SalesValue(text);
    // Stops before the next line can read an empty optional.
    Require(expected.has_value(), "only texts the rules accept have a value");
    Require(value == *expected, "the value is the one the rules give");
  } catch (const velkor::ConversionFailure& failure) {
    Require(!expected.has_value(), "texts the rules accept are not refused");
    Require(failure.Message() == u"'" + text + u"' is not a valid integer value",
            "the failure names the text unchanged");
  }
  return 0;
}
