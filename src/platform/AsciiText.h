#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small ASCII rules that the network, the harvest and the window all apply to
// 8-bit and UTF-16 text. Only the functions that return a new string allocate.
namespace velkor {

template <class Char>
constexpr Char AsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + (Char('a') - Char('A'))) : c;
}

template <class Char>
constexpr bool IsAsciiDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

template <class Char>
constexpr bool IsAsciiHexDigit(Char c) {
  return IsAsciiDigit(c) || (AsciiLower(c) >= Char('a') && AsciiLower(c) <= Char('f'));
}

template <class Char>
constexpr bool IsAsciiLetter(Char c) {
  return AsciiLower(c) >= Char('a') && AsciiLower(c) <= Char('z');
}

// The text with A-Z lowered; every other character stays as it is.
inline std::string AsciiLowercase(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), AsciiLower<char>);
  return lower;
}
inline std::u16string AsciiLowercase(std::u16string_view text) {
  std::u16string lower(text);
  std::ranges::transform(lower, lower.begin(), AsciiLower<char16_t>);
  return lower;
}

// Whether the texts are equal when A-Z count as a-z; no other letter is folded.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, AsciiLower<char>, AsciiLower<char>);
}
constexpr bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, {}, AsciiLower<char16_t>, AsciiLower<char16_t>);
}

// The text without the characters at either end for which trimmed holds.
template <class Char, class Predicate>
constexpr std::basic_string_view<Char> TrimWhere(std::basic_string_view<Char> text,
                                                 Predicate trimmed) {
  while (!text.empty() && trimmed(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back()))
    text.remove_suffix(1);
  return text;
}

// U+0000 to U+0020: the controls and the space. Other Unicode spaces are text.
constexpr bool IsAtOrBelowSpace(char16_t c) {
  return c <= u' ';
}
constexpr std::u16string_view TrimAtOrBelowSpace(std::u16string_view text) {
  return TrimWhere(text, IsAtOrBelowSpace);
}

constexpr bool IsSpaceTabCrLf(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
constexpr std::string_view TrimSpaceTabCrLf(std::string_view text) {
  return TrimWhere(text, IsSpaceTabCrLf);
}

constexpr bool IsSpaceTabCrLfFf(char c) {
  return IsSpaceTabCrLf(c) || c == '\f';
}
constexpr std::string_view TrimSpaceTabCrLfFf(std::string_view text) {
  return TrimWhere(text, IsSpaceTabCrLfFf);
}

// The number written as 1 to mostDigits ASCII digits (mostDigits at most 18),
// or nothing for any other text: no sign, no blank.
template <class Char>
constexpr std::optional<std::int64_t> ParseDecimal(std::basic_string_view<Char> text,
                                                   std::size_t mostDigits) {
  if (text.empty() || text.size() > mostDigits || !std::ranges::all_of(text, IsAsciiDigit<Char>))
    return std::nullopt;
  std::int64_t number = 0;
  for (const Char digit : text)
    number = number * 10 + (digit - Char('0'));
  return number;
}
constexpr std::optional<std::int64_t> ParseDecimal(std::string_view text, std::size_t mostDigits) {
  return ParseDecimal<char>(text, mostDigits);
}
constexpr std::optional<std::int64_t> ParseDecimal(std::u16string_view text,
                                                   std::size_t mostDigits) {
  return ParseDecimal<char16_t>(text, mostDigits);
}

// The number in decimal digits, with "-" before a negative one.
inline std::u16string DecimalText(std::int64_t number) {
  // Zeroed only because GCC 12 at -O3 takes the digits that to_chars writes for unset.
  char digits[24] = {};
  char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return std::u16string(digits, end);
}

// Every byte as the character with the same number (U+0000 to U+00FF).
inline std::u16string OneCharacterPerByte(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  std::ranges::transform(bytes, text.begin(), [](char byte) {
    return static_cast<char16_t>(static_cast<unsigned char>(byte));
  });
  return text;
}

// Every character as the byte with the same number; one above U+00FF becomes "?".
inline std::string OneBytePerCharacter(std::u16string_view text) {
  std::string bytes(text.size(), '?');
  std::ranges::transform(text, bytes.begin(),
                         [](char16_t c) { return c > 0xFF ? '?' : static_cast<char>(c); });
  return bytes;
}

}  // namespace velkor
