#include "platform/Utf.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace velkor {

namespace {
constexpr UChar32 kReplacement = 0xFFFD;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // Enough for any text: a single unit takes at most 3 bytes, and a surrogate pair takes 4 for its
  // two units.
  out.reserve(text.size() * 3);
  const auto* units = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units, i, length, c);
    // U16_NEXT hands back an unpaired surrogate as it is, and UTF-8 has no form for one.
    if (U_IS_SURROGATE(c))
      c = kReplacement;
    char buffer[U8_MAX_LENGTH];
    int32_t written = 0;
    U8_APPEND_UNSAFE(buffer, written, c);
    out.append(buffer, static_cast<size_t>(written));
  }
  return out;
}

std::string ReplaceNul(std::string utf8) {
  for (std::size_t at = utf8.find('\0'); at != std::string::npos; at = utf8.find('\0', at))
    utf8.replace(at, 1, "\xEF\xBF\xBD");
  return utf8;
}

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(data, i, length, c);
    char16_t buffer[U16_MAX_LENGTH];
    int32_t written = 0;
    U16_APPEND_UNSAFE(buffer, written, c);
    out.append(buffer, static_cast<size_t>(written));
  }
  return out;
}

}  // namespace velkor
