#include "MediaType.h"

#include <algorithm>

namespace velkor {

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  });
  return lower;
}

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
  std::string name = Lower(Trim(rest.substr(0, equals)));
  rest.remove_prefix(std::min(equals, rest.size()));
  std::string value;
  if (!rest.empty() && rest.front() == '=') {
    rest = Trim(rest.substr(1));
    if (!rest.empty() && rest.front() == '"') {
      value = QuotedString(rest);
    } else {
      value = Trim(rest.substr(0, rest.find(';')));
    }
  }
  rest.remove_prefix(std::min(rest.find(';'), rest.size()));
  if (!rest.empty())
    rest.remove_prefix(1);
  return {std::move(name), std::string(Trim(value))};
}
}  // namespace

MediaType ParseMediaType(std::string_view value) {
  MediaType type;
  const std::size_t semicolon = value.find(';');
  const std::string_view essence = Trim(value.substr(0, semicolon));
  const std::size_t slash = essence.find('/');
  type.Type = Lower(Trim(essence.substr(0, slash)));
  if (slash != std::string_view::npos)
    type.Subtype = Lower(Trim(essence.substr(slash + 1)));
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
