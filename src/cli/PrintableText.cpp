#include "cli/PrintableText.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/Utf.h"

namespace velkor {

namespace {

bool IsUnprintable(UChar32 c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || u_charType(c) == U_FORMAT_CHAR;
}

}  // namespace

std::u16string ReplaceUnprintable(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  const auto* units = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U16_NEXT(units, i, length, c);
    if (IsUnprintable(c))
      shown.push_back(u'\uFFFD');
    else
      shown.append(
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  return shown;
}

std::string PrintableText(std::u16string_view text) {
  return ToUtf8(ReplaceUnprintable(text));
}

}  // namespace velkor
