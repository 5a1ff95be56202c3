/*
 * Scans the headers in order and returns a view into the matching one, so headers must outlive the
 * result.
 */
#include "net/HttpHeaders.h"

#include "platform/AsciiText.h"

namespace velkor {

std::optional<std::u16string_view> FindHeader(const HttpHeaders& headers,
                                              std::u16string_view name) {
  for (const HttpHeader& header : headers) {
    if (EqualsIgnoringAsciiCase(header.Name, name))
      return header.Value;
  }
  return std::nullopt;
}

}  // namespace velkor
