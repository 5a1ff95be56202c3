#include "SalesValue.h"

#include "ConversionFailure.h"

namespace velkor {

namespace {

constexpr std::uint32_t kLargestMagnitude = 2147483648u;  // of -2147483648
constexpr std::size_t kHexDigits = 8;

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  return -1;
}

std::size_t HexPrefixLength(std::u16string_view rest) {
  if (rest.starts_with(u'$') || rest.starts_with(u'x') || rest.starts_with(u'X'))
    return 1;
  if (rest.starts_with(u"0x") || rest.starts_with(u"0X"))
    return 2;
  return 0;
}

// The 32-bit pattern of at most eight significant hexadecimal digits.
bool ReadHex(std::u16string_view digits, std::uint32_t& pattern) {
  if (digits.empty())
    return false;
  std::size_t significant = 0;
  pattern = 0;
  for (const char16_t c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0)
      return false;
    if (pattern != 0 || digit != 0)
      ++significant;
    if (significant > kHexDigits)
      return false;
    pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
  }
  return true;
}

// The magnitude of a decimal number, refused above 2147483648.
bool ReadDecimal(std::u16string_view digits, std::uint32_t& magnitude) {
  if (digits.empty())
    return false;
  std::uint64_t value = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9')
      return false;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    if (value > kLargestMagnitude)
      return false;
  }
  magnitude = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

std::int32_t SalesValue(std::u16string_view text) {
  std::u16string_view rest = text;
  while (rest.starts_with(u' '))
    rest.remove_prefix(1);
  const bool negative = rest.starts_with(u'-');
  if (negative || rest.starts_with(u'+'))
    rest.remove_prefix(1);

  std::uint32_t bits = 0;
  if (const std::size_t prefix = HexPrefixLength(rest); prefix != 0) {
    if (!ReadHex(rest.substr(prefix), bits))
      throw ConversionFailure(text);
  } else if (!ReadDecimal(rest, bits) || (bits == kLargestMagnitude && !negative)) {
    throw ConversionFailure(text);
  }
  // Unsigned arithmetic wraps where the 32-bit negation of the original
  // platform does: "-$80000000" stays -2147483648.
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace velkor
