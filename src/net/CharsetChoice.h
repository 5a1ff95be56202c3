#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/MediaType.h"

namespace velkor {

// The name of the character set a response body is read in, the first found of: the XML
// detection for XML types (alone, "UTF-8" by default); the page's own declaration for HTML
// types; the header's charset; "us-ascii" or "ISO-8859-1" for text types. Nothing when none
// applies.
std::optional<std::string> ChooseCharsetName(const MediaType& type, std::string_view body);

}  // namespace velkor
