#include "postgres/DatabaseUri.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/AsciiText.h"

namespace velkor {
namespace {

constexpr std::string_view kHidden = "***";
constexpr std::string_view kDesignators[] = {"postgresql://", "postgres://"};
// Where libpq may cut a password written without escapes.
constexpr std::string_view kSeparators = ":/@?&=,#";

int HexValue(char c) {
  return IsAsciiDigit(c) ? c - '0' : AsciiLower(c) - 'a' + 10;
}

// libpq's percent-decoding; a malformed escape stays as it is, which is how
// the text would reach a message.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" at the
    // end is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && IsAsciiHexDigit(text[i + 1]) &&
        IsAsciiHexDigit(text[i + 2])) {
      decoded.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

std::size_t DesignatorLength(std::string_view text) {
  for (const std::string_view designator : kDesignators) {
    if (text.size() >= designator.size() &&
        EqualsIgnoringAsciiCase(text.substr(0, designator.size()), designator))
      return designator.size();
  }
  return 0;
}

// Where the passwords of a URI stand in it, as libpq finds them: the user part
// ends at the first "@" before any "/", the password follows its first ":",
// and parameters follow the first "?" after the user part.
struct PasswordPlace {
  std::size_t Begin;
  std::size_t End;
};

// The parts of the URI that may hold a password, in order and apart.
std::vector<PasswordPlace> PasswordPlaces(std::string_view uri) {
  std::vector<PasswordPlace> places;
  const std::size_t start = DesignatorLength(uri);
  if (start == 0)
    return places;
  const std::size_t lastAt = uri.rfind('@');
  if (lastAt != std::string_view::npos && lastAt > start) {
    const std::size_t colon = uri.find(':', start);
    if (colon != std::string_view::npos && colon + 1 < lastAt)
      places.push_back({colon + 1, lastAt});
  }
  const std::size_t query = uri.find('?', start);
  for (std::size_t parameter = query; parameter < uri.size();) {
    ++parameter;
    const std::size_t end = std::min(uri.find('&', parameter), uri.size());
    const std::string_view pair = uri.substr(parameter, end - parameter);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && equals + 1 < pair.size() &&
        AsciiLowercase(PercentDecoded(pair)).find("pass") != std::string::npos)
      places.push_back({parameter + equals + 1, end});
    parameter = end;
  }
  std::ranges::sort(places, {}, &PasswordPlace::Begin);
  std::vector<PasswordPlace> merged;
  for (const PasswordPlace& place : places) {
    if (!merged.empty() && place.Begin <= merged.back().End)
      merged.back().End = std::max(merged.back().End, place.End);
    else
      merged.push_back(place);
  }
  return merged;
}

void AddWithPieces(std::vector<std::string>& secrets, const std::string& secret) {
  secrets.push_back(secret);
  for (std::size_t begin = 0; begin < secret.size();) {
    const std::size_t end = std::min(secret.find_first_of(kSeparators, begin), secret.size());
    if (end > begin && end - begin < secret.size())
      secrets.push_back(secret.substr(begin, end - begin));
    begin = end + 1;
  }
}

// Every run of bytes that some secret covers, wherever two overlap, as one
// "***": replacing one secret at a time could cut another in two.
std::string Hidden(std::string_view text, const std::vector<std::string>& secrets) {
  std::vector<bool> hidden(text.size());
  for (const std::string& secret : secrets) {
    if (secret.empty())
      continue;
    for (std::size_t at = text.find(secret); at != std::string_view::npos;
         at = text.find(secret, at + 1))
      std::fill_n(hidden.begin() + static_cast<std::ptrdiff_t>(at), secret.size(), true);
  }
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!hidden[i])
      shown.push_back(text[i]);
    else if (i == 0 || !hidden[i - 1])
      shown.append(kHidden);
  }
  return shown;
}

}  // namespace

bool IsPostgresUri(std::string_view text) {
  return DesignatorLength(text) != 0;
}

std::string WithLowerCaseDesignator(std::string_view uri) {
  const std::size_t length = DesignatorLength(uri);
  return AsciiLowercase(uri.substr(0, length)).append(uri.substr(length));
}

std::string HidePassword(std::string_view uri) {
  std::string shown;
  std::size_t copied = 0;
  for (const PasswordPlace& place : PasswordPlaces(uri)) {
    shown.append(uri.substr(copied, place.Begin - copied)).append(kHidden);
    copied = place.End;
  }
  shown.append(uri.substr(copied));
  return shown;
}

std::string HidePasswordIn(std::string message, std::string_view uri) {
  std::vector<std::string> secrets;
  for (const PasswordPlace& place : PasswordPlaces(uri)) {
    const std::string written(uri.substr(place.Begin, place.End - place.Begin));
    // libpq finds the URI's parts before it decodes them: only the written
    // form can be cut.
    AddWithPieces(secrets, written);
    secrets.push_back(PercentDecoded(written));
  }
  if (const char* fromEnvironment = std::getenv("PGPASSWORD"))
    secrets.emplace_back(fromEnvironment);
  return Hidden(message, secrets);
}

}  // namespace velkor
