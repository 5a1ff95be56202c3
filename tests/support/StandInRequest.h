#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor::test {

// How the stand-in marketplace reads a request head.

struct SearchRequest {
  std::u16string keyword;
  int pageIndex = 0;
};

// The target of a GET request; none for any other request line.
std::optional<std::string_view> GetTarget(std::string_view head);

// The query of a results-page request exactly as the program composes it;
// none for any other query.
std::optional<SearchRequest> ParseSearchQuery(std::string_view query);

// The value of a header in a request head, or empty.
std::string_view HeaderValue(std::string_view head, std::string_view name);

// Whether a Cookie header's value holds the cookie ("name=value").
bool HasCookie(std::string_view cookies, std::string_view cookie);

}  // namespace velkor::test
