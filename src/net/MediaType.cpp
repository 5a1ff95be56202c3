#include "net/MediaType.h"

#include <algorithm>

#include "platform/AsciiText.h"

namespace velkor {

namespace {

// A quoted string from its opening quote; a backslash takes the next character as it is.
// Leaves rest after the closing quote.
std::string QuotedString(std::string_view& rest) {
  std::string value;
  std::size_t at = 1;
  for (; at < rest.size() && rest[at] != '"'; ++at) {
    if (rest[at] == '\\' && at + 1 < rest.size())
      ++at;
    value += rest[at];
  }
  rest.remove_prefix(std::min(at + 1, rest.size()));
  return value;
}

// One "name=value" parameter from the start of rest, which is left after the next ";".
std::pair<std::string, std::string> NextParameter(std::string_view& rest) {
  const std::size_t equals = rest.find_first_of("=;");
  std::string name = AsciiLowercase(TrimSpaceTabCrLf(rest.substr(0, equals)));
  rest.remove_prefix(std::min(equals, rest.size()));
  std::string value;
  if (!rest.empty() && rest.front() == '=') {
    rest = TrimSpaceTabCrLf(rest.substr(1));
    if (!rest.empty() && rest.front() == '"') {
      value = QuotedString(rest);
    } else {
      value = TrimSpaceTabCrLf(rest.substr(0, rest.find(';')));
    }
  }
  rest.remove_prefix(std::min(rest.find(';'), rest.size()));
  if (!rest.empty())
    rest.remove_prefix(1);
  return {std::move(name), std::string(TrimSpaceTabCrLf(value))};
}
}  // namespace

MediaType ParseMediaType(std::string_view value) {
  MediaType type;
  const std::size_t semicolon = value.find(';');
  const std::string_view essence = TrimSpaceTabCrLf(value.substr(0, semicolon));
  const std::size_t slash = essence.find('/');
  type.Type = AsciiLowercase(TrimSpaceTabCrLf(essence.substr(0, slash)));
  if (slash != std::string_view::npos)
    type.Subtype = AsciiLowercase(TrimSpaceTabCrLf(essence.substr(slash + 1)));
  std::string_view rest = value.substr(std::min(semicolon, value.size()));
  if (!rest.empty())
    rest.remove_prefix(1);
  while (!rest.empty()) {
    auto [name, parameter] = NextParameter(rest);
    if (name == "charset" && !parameter.empty() && !type.Charset)
      type.Charset = std::move(parameter);
  }
  return type;
}

}  // namespace velkor
