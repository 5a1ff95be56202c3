/*
 * Turns a keyword into its query-string form in two passes. KeptByCodePage first sends the text
 * through the code page and back, run by run, and UrlEncodeKeyword then walks the result, copying
 * or escaping one character at a time. Escaping must come second, because it works on what the
 * code page left.
 */
#include "harvest/UrlEncodeKeyword.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "platform/AsciiText.h"

namespace velkor {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
constexpr std::u16string_view kUnreservedPunctuation = u"!$'()*-.@_";

bool StaysAsItIs(char16_t c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) ||
         kUnreservedPunctuation.find(c) != std::u16string_view::npos;
}

void AppendEscaped(std::u16string& out, std::uint8_t byte) {
  // The high four bits give the first digit: 0xE4 becomes %E4.
  out += u'%';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

void AppendUtf8Escaped(std::u16string& out, UChar32 c) {
  std::uint8_t bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  // The macro checks no bounds and advances length itself; U8_MAX_LENGTH is room for any code
  // point.
  U8_APPEND_UNSAFE(bytes, length, c);
  for (int32_t i = 0; i < length; ++i)
    AppendEscaped(out, bytes[i]);
}

bool IsLoneSurrogateAt(std::u16string_view text, std::size_t i) {
  const char16_t unit = text[i];
  if (U16_IS_LEAD(unit))
    return i + 1 == text.size() || !U16_IS_TRAIL(text[i + 1]);
  return U16_IS_TRAIL(unit) && (i == 0 || !U16_IS_LEAD(text[i - 1]));
}

// The characters the code page can hold, the others as its "?". A lone
// surrogate is no character to ask the code page about: it becomes U+FFFD.
std::u16string KeptByCodePage(std::u16string_view text, const AnsiCodePage& codePage) {
  std::u16string kept;
  std::size_t runStart = 0;
  const auto keepRun = [&](std::size_t end) {
    kept += codePage.Decode(codePage.Encode(text.substr(runStart, end - runStart)));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLoneSurrogateAt(text, i)) {
      keepRun(i);
      // Added after the round trip, so the code page cannot turn it into "?"; it goes out as
      // %EF%BF%BD.
      kept += kReplacement;
      runStart = i + 1;
    }
  }
  keepRun(text.size());
  return kept;
}

}  // namespace

std::u16string UrlEncodeKeyword(std::u16string_view text, const AnsiCodePage& codePage) {
  const std::u16string kept = KeptByCodePage(text, codePage);
  std::u16string out;
  out.reserve(kept.size() * 3);
  for (std::size_t i = 0; i < kept.size();) {
    const char16_t unit = kept[i];
    if (StaysAsItIs(unit)) {
      out += unit;
      ++i;
    } else if (unit == u' ') {
      out += u'+';
      ++i;
    } else if (unit < 0x80) {
      // A literal "+" ends here as %2B, which keeps it apart from an encoded space, and "%" as
      // %25.
      AppendEscaped(out, static_cast<std::uint8_t>(unit));
      ++i;
    } else {
      UChar32 c;
      // Moves i past one or two units, so this branch has no increment of its own.
      U16_NEXT(kept.data(), i, kept.size(), c);
      AppendUtf8Escaped(out, c);
    }
  }
  return out;
}

}  // namespace velkor
