// Parses a "Set-Cookie" value, writes it out and parses it again: the cookie must
// come back the same. The cookie then goes through a store and back out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Utf16Input.h"
#include "net/CookieStore.h"
#include "net/SetCookie.h"

namespace {

velkor::UrlTarget FuzzTarget() {
  velkor::UrlTarget target;
  target.Host = u"www.example.com";
  target.Directory = u"/a/b/";
  return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Header values reach the store one byte per character.
  const std::u16string header(data, data + size);
  const std::optional<velkor::SetCookie> cookie = velkor::ParseSetCookie(header);
  if (cookie) {
    velkor::fuzz::Require(velkor::ParseSetCookie(velkor::SerializeSetCookie(*cookie)) == cookie,
                          "a written cookie reads back the same");
  }

  velkor::CookieStore store([] { return std::chrono::system_clock::time_point{}; });
  const velkor::UrlTarget target = FuzzTarget();
  store.TakeCookies({{u"Set-Cookie", header}}, target);
  store.CookieHeader(target);
  return 0;
}
