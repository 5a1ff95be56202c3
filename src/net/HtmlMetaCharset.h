#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// The character set that an HTML page declares of its own, read one byte per character. Only
// meta elements after an html and a head start tag and before any body start tag count. A
// charset attribute wins; otherwise a meta "Content-Type" stands in for the response's header:
// its charset, or "ISO-8859-1" when it names none.
std::optional<std::string> FindHtmlMetaCharset(std::string_view page);

}  // namespace velkor
