// Reads any bytes as a cookie file. A file that is read gives cookies that
// keep the file's rules and that read back the same once written out again; a
// malformed one is refused by its line's number, with no byte of the file in
// the message.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Utf16Input.h"
#include "net/CookieFile.h"
#include "platform/Utf.h"

namespace {

using namespace std::chrono;

// Nine digits more than any expiry that fits the clock: read as "never".
constexpr std::string_view kNever = "999999999999999999";

std::string Bytes(const std::u16string& text) {
  std::string bytes;
  for (const char16_t c : text) {
    velkor::fuzz::Require(c <= 0xFF, "a cookie file's text is one character per byte");
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

std::string Line(const velkor::Cookie& cookie) {
  const char* flags[] = {"FALSE", "TRUE"};
  std::string expiry = "0";
  if (cookie.Persistent && cookie.ExpiryTime == velkor::Cookie::Time::max())
    expiry = kNever;
  else if (cookie.Persistent)
    expiry = std::to_string(duration_cast<seconds>(cookie.ExpiryTime.time_since_epoch()).count());
  // The reader drops one leading ".", which keeps a domain such as "#x" from
  // reading as a comment.
  return std::string(cookie.HttpOnly ? "#HttpOnly_." : ".") + Bytes(cookie.Domain) + "\t" +
         flags[!cookie.HostOnly] + "\t" + Bytes(cookie.Path) + "\t" + flags[cookie.Secure] + "\t" +
         expiry + "\t" + Bytes(cookie.Name) + "\t" + Bytes(cookie.Value) + "\n";
}

bool Same(const velkor::Cookie& a, const velkor::Cookie& b) {
  return a.Name == b.Name && a.Value == b.Value && a.Domain == b.Domain &&
         a.HostOnly == b.HostOnly && a.Path == b.Path && a.Secure == b.Secure &&
         a.HttpOnly == b.HttpOnly && a.Persistent == b.Persistent && a.ExpiryTime == b.ExpiryTime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<velkor::Cookie> cookies;
  try {
    cookies = velkor::ParseCookieFile(text);
  } catch (const velkor::CookieFileFailure& failure) {
    const std::string message = velkor::ToUtf8(failure.Message());
    velkor::fuzz::Require(message.starts_with("line "), "a refusal names the line");
    for (const char c : message)
      velkor::fuzz::Require(c >= ' ' && c < 0x7F, "a refusal holds no byte of the file");
    return 0;
  }
  std::string written;
  for (const velkor::Cookie& cookie : cookies) {
    velkor::fuzz::Require(
        !cookie.Name.empty() && cookie.Path.starts_with(u'/') && !cookie.Domain.empty(),
        "a cookie has a name, a domain and a path");
    for (const char16_t c : cookie.Name + cookie.Value + cookie.Domain + cookie.Path)
      velkor::fuzz::Require(c >= 0x20 && c != 0x7F, "a cookie holds no control character");
    for (const char16_t c : cookie.Name + cookie.Value)
      velkor::fuzz::Require(c != u';', "no \";\" goes into a Cookie header");
    written += Line(cookie);
  }
  const std::vector<velkor::Cookie> again = velkor::ParseCookieFile(written);
  velkor::fuzz::Require(again.size() == cookies.size(), "every written cookie reads back");
  for (std::size_t i = 0; i < again.size(); ++i)
    velkor::fuzz::Require(Same(again[i], cookies[i]), "a written cookie reads back the same");
  return 0;
}
