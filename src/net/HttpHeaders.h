#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// One response header line, read one byte per character (U+0000 to U+00FF).
struct HttpHeader {
  std::u16string Name;
  std::u16string Value;
};

// The header lines of one response head, in the order received.
using HttpHeaders = std::vector<HttpHeader>;

// The value of the first header of that name (compared without regard to ASCII case).
std::optional<std::u16string_view> FindHeader(const HttpHeaders& headers, std::u16string_view name);

}  // namespace velkor
