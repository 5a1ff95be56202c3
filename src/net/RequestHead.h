#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/UrlTarget.h"

namespace velkor {

// The request target as it goes on the wire: directory, document and query as
// written. A character above U+007F goes out as "?"; control characters and
// the space are percent-encoded so that a URL cannot add lines to the head.
std::string RequestTargetBytes(const UrlTarget& target);

// The header lines of a GET for target, "Name: value" without line ends, in
// the order they are sent; a header with an empty value is left out.
std::vector<std::string> RequestHeaderLines(const UrlTarget& target, std::u16string_view userAgent,
                                            std::u16string_view cookie);

}  // namespace velkor
