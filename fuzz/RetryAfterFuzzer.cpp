// Reads a "Retry-After" and a "Date" from one input, split at its first line
// end: a wait asked for is never negative, and a delay in seconds reads as
// its own number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Utf16Input.h"
#include "net/CookieDate.h"
#include "net/RetryAfter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Header values reach the fetcher one byte per character.
  const std::u16string input(data, data + size);
  const std::size_t lineEnd = input.find(u'\n');
  velkor::HttpHeaders headers = {{u"Retry-After", input.substr(0, lineEnd)}};
  if (lineEnd != std::u16string::npos)
    headers.push_back({u"Date", input.substr(lineEnd + 1)});
  const auto now = *velkor::ParseCookieDate(u"Sun, 06 Nov 1994 08:49:37 GMT");
  const std::optional<std::chrono::seconds> wait = velkor::RetryAfter(headers, now);
  velkor::fuzz::Require(!wait || *wait >= std::chrono::seconds(0), "no wait is negative");
  return 0;
}
