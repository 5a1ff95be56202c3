// Builds a database URI around two planted passwords, one in the user part
// and one in a password parameter, from the fuzzer's bytes: no byte of either
// may be left in the URI as shown, nor in a message that quotes the URI, the
// passwords and their pieces.
//
// The bytes are a selector (the designator's spelling and the parameter's
// name) and six fields separated by LF: user, first password, host and path,
// parameter name, second password, further parameters. Every byte outside
// the passwords is ASCII; a password's bytes are marked with the top bit,
// except for the separators that a password written without escapes may hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Utf16Input.h"
#include "postgres/DatabaseUri.h"

namespace {

// Where libpq may cut a password written without escapes, for a message to
// quote a piece.
constexpr std::string_view kSeparators = ":/@?&=,#";
// Bytes a password keeps as they are.
constexpr std::string_view kUnmarked = ":/@?&=,#% ";

std::vector<std::string> Fields(std::string_view bytes) {
  std::vector<std::string> fields(6);
  std::size_t field = 0;
  for (const char c : bytes) {
    if (c == '\n' && field + 1 < fields.size())
      ++field;
    else
      fields[field].push_back(c);
  }
  return fields;
}

std::string Ascii(std::string_view text, std::string_view dropped = {}) {
  std::string ascii;
  for (const char c : text) {
    const char low = static_cast<char>(c & 0x7F);
    if (dropped.find(low) == std::string_view::npos)
      ascii.push_back(low);
  }
  return ascii;
}

std::string Planted(std::string_view text, std::string_view dropped = {}) {
  std::string password;
  for (const char c : text) {
    if (dropped.find(c) != std::string_view::npos)
      continue;
    const bool unmarked = kUnmarked.find(c) != std::string_view::npos;
    password.push_back(unmarked ? c : static_cast<char>(c | 0x80));
  }
  return password;
}

bool HoldsPlantedByte(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const unsigned selector = data[0];
  const std::vector<std::string> fields =
      Fields(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::string designator = (selector & 1) != 0 ? "postgresql://" : "postgres://";
  for (std::size_t i = 0; i < 8; ++i) {
    if ((selector >> 1 & 0x3F) >> (i % 6) & 1)
      designator[i] = static_cast<char>(designator[i] & ~0x20);
  }
  const std::string user = Ascii(fields[0], ":");
  const std::string first = Planted(fields[1]);
  const std::string name =
      Ascii(fields[3], "&=") + ((selector & 0x80) != 0 ? "sslpassword" : "password");
  const std::string second = Planted(fields[4], "&");
  std::string uri = designator + user;
  if (!first.empty())
    uri += ":" + first + "@";
  uri += Ascii(fields[2]) + "?" + name + "=" + second + "&" + Ascii(fields[5]);

  const std::string shown = velkor::HidePassword(uri);
  velkor::fuzz::Require(!HoldsPlantedByte(shown), "the URI is shown without its passwords");

  std::string message = uri + " " + first + " " + second;
  for (const std::string& password : {first, second}) {
    for (std::size_t begin = 0; begin < password.size();) {
      std::size_t end = password.find_first_of(kSeparators, begin);
      end = end == std::string::npos ? password.size() : end;
      message += " \"" + password.substr(begin, end - begin) + "\"";
      begin = end + 1;
    }
  }
  velkor::fuzz::Require(!HoldsPlantedByte(velkor::HidePasswordIn(message, uri)),
                        "a message is shown without the passwords or their pieces");
  return 0;
}
