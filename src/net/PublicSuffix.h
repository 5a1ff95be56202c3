#pragma once

#include <string_view>

namespace velkor {

// Whether the canonical domain is a public suffix ("com", "co.uk", "github.io"), under
// which anyone may register a name, by the Public Suffix List. Only the list's own
// rules count: a name the list does not know is not a suffix.
bool IsPublicSuffix(std::u16string_view domain);

}  // namespace velkor
