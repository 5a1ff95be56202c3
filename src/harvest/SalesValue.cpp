#include "harvest/SalesValue.h"

#include "harvest/ConversionFailure.h"

namespace velkor {

namespace {

constexpr std::uint64_t kLargestMagnitude = 2147483648u;  // of -2147483648
constexpr int kHexDigits = 8;

// The sort converts every text anew for each of its n(n+1)/2 comparisons, so
// this reads the digits in place, through pointers, and allocates nothing.
class SalesText {
 public:
  explicit SalesText(std::u16string_view text) : next_(text.data()), end_(next_ + text.size()) {}

  void SkipSpaces() {
    while (next_ != end_ && *next_ == u' ')
      ++next_;
  }

  // True after "-", false after "+" or without a sign.
  bool ReadSign() {
    if (next_ == end_ || (*next_ != u'-' && *next_ != u'+'))
      return false;
    return *next_++ == u'-';
  }

  bool SkipHexPrefix() {
    if (next_ == end_)
      return false;
    if (*next_ == u'$' || *next_ == u'x' || *next_ == u'X') {
      ++next_;
      return true;
    }
    if (end_ - next_ >= 2 && next_[0] == u'0' && (next_[1] == u'x' || next_[1] == u'X')) {
      next_ += 2;
      return true;
    }
    return false;
  }

  // The 32-bit pattern of at most eight significant hexadecimal digits that
  // run to the end of the text.
  bool ReadHex(std::uint32_t& pattern) {
    if (next_ == end_)
      return false;
    while (next_ != end_ && *next_ == u'0')
      ++next_;
    pattern = 0;
    for (int significant = 0; next_ != end_; ++next_, ++significant) {
      const int digit = HexDigit(*next_);
      if (digit < 0 || significant == kHexDigits)
        return false;
      pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  // The magnitude of decimal digits that run to the end of the text, refused
  // above 2147483648.
  bool ReadDecimal(std::uint32_t& magnitude) {
    if (next_ == end_)
      return false;
    std::uint64_t value = 0;
    for (; next_ != end_; ++next_) {
      const unsigned digit = static_cast<unsigned>(*next_) - u'0';
      if (digit > 9)
        return false;
      value = value * 10 + digit;
      if (value > kLargestMagnitude)
        return false;
    }
    magnitude = static_cast<std::uint32_t>(value);
    return true;
  }

 private:
  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
      return c - u'0';
    if (c >= u'a' && c <= u'f')
      return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
      return c - u'A' + 10;
    return -1;
  }

  const char16_t* next_;
  const char16_t* end_;
};

}  // namespace

std::int32_t SalesValue(std::u16string_view text) {
  SalesText sales(text);
  sales.SkipSpaces();
  const bool negative = sales.ReadSign();
  std::uint32_t bits = 0;
  const bool valid = sales.SkipHexPrefix()
                         ? sales.ReadHex(bits)
                         : sales.ReadDecimal(bits) && (negative || bits != kLargestMagnitude);
  if (!valid)
    throw ConversionFailure(text);
  // Negating in unsigned 32-bit arithmetic wraps, so "-$80000000" stays
  // -2147483648.
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace velkor
