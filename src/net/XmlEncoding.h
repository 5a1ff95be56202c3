#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// The encoding that XML 1.0's detection finds at the start of a document: the byte-order
// mark's, else the one its XML declaration names; nothing when neither is there.
std::optional<std::string> DetectXmlEncoding(std::string_view document);

}  // namespace velkor
