#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// A "Content-Type" value taken apart: type and subtype in lower case, and the charset
// parameter when it is there and not empty.
struct MediaType {
  std::string Type;
  std::string Subtype;
  std::optional<std::string> Charset;
};

// Reads "type/subtype; name=value; ..." leniently (values bare or in double quotes), one byte
// per character, as the value of a header or of a meta element's content attribute.
MediaType ParseMediaType(std::string_view value);

}  // namespace velkor
