/*
 * Checks that a URL is a scheme, a host and an optional port with nothing after them. Each step
 * cuts its part off the front of one view, so the order is fixed and whatever remains at the end
 * is an error. The result is the message for the first problem met, or nothing.
 */
#include "app/SearchEndpoint.h"

#include "platform/AsciiText.h"

namespace velkor {

namespace {

bool IsNameCharacter(char c) {
  return IsAsciiDigit(c) || IsAsciiLetter(c) || c == '-' || c == '.';
}

// Cuts the host off the front of rest; false when there is none.
bool TakeHost(std::string_view& rest) {
  std::size_t length = 0;
  // The bracketed form for IPv6: "[::1]" stops at index 4 and takes 5 characters, while "[]" is
  // refused.
  if (rest.starts_with('[')) {
    length = 1;
    while (length < rest.size() &&
           (IsAsciiHexDigit(rest[length]) || rest[length] == ':' || rest[length] == '.'))
      ++length;
    if (length == 1 || length == rest.size() || rest[length] != ']')
      return false;
    ++length;
  } else {
    while (length < rest.size() && IsNameCharacter(rest[length]))
      ++length;
    if (length == 0 || rest.front() == '.' || rest.front() == '-')
      return false;
  }
  rest.remove_prefix(length);
  return true;
}

bool IsPort(std::string_view digits) {
  constexpr std::size_t kMostPortDigits = 5;
  const std::optional<std::int64_t> value = ParseDecimal(digits, kMostPortDigits);
  return value && *value >= 1 && *value <= 65535;
}

}  // namespace

std::optional<std::string> SearchEndpointProblem(std::string_view url) {
  std::string_view rest = url;
  if (rest.starts_with("http://"))
    rest.remove_prefix(7);
  else if (rest.starts_with("https://"))
    rest.remove_prefix(8);
  else
    return "the search endpoint must start with http:// or https://";
  if (!TakeHost(rest))
    return "the search endpoint has no valid host";
  if (rest.starts_with(':')) {
    rest.remove_prefix(1);
    // Takes the leading digits only: "8080/x" gives "8080", and the "/x" left over fails the last
    // test.
    const std::string_view port = rest.substr(0, rest.find_first_not_of("0123456789"));
    if (!IsPort(port))
      return "the search endpoint's port must be a number from 1 to 65535";
    rest.remove_prefix(port.size());
  }
  if (!rest.empty())
    return "the search endpoint must end after the host and port, without a trailing \"/\"";
  return std::nullopt;
}

}  // namespace velkor
