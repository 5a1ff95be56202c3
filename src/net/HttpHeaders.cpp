#include "HttpHeaders.h"

#include <algorithm>

namespace velkor {

namespace {
char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}
}  // namespace

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, {}, AsciiLower, AsciiLower);
}

std::optional<std::u16string_view> FindHeader(const HttpHeaders& headers,
                                              std::u16string_view name) {
  for (const HttpHeader& header : headers) {
    if (EqualsIgnoringAsciiCase(header.Name, name))
      return header.Value;
  }
  return std::nullopt;
}

}  // namespace velkor
