/*
 * Replaces control characters in a copy of the text before converting it, so the UTF-8 encoder
 * sees only the replaced text.
 */
#include "cli/PrintableText.h"

#include "platform/Utf.h"

namespace velkor {

namespace {

bool IsControlCharacter(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string PrintableText(std::u16string_view text) {
  std::u16string shown(text);
  for (char16_t& c : shown) {
    if (IsControlCharacter(c))
      c = u'\uFFFD';
  }
  return ToUtf8(shown);
}

}  // namespace velkor
