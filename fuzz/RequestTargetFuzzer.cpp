// Resolves a URL and then a Location value against the current target, as a
// fetch and its redirect do, and writes the request target of each.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Utf16Input.h"
#include "net/FetchFailure.h"
#include "net/RequestHead.h"
#include "net/ResolveUrl.h"

namespace {

using velkor::fuzz::Require;

void CheckTarget(const velkor::UrlTarget& target) {
  Require(target.Directory.starts_with(u'/') && target.Directory.ends_with(u'/'),
          "the directory begins and ends with /");
  Require(target.Port >= 1 && target.Port <= 65535, "the port is a port");
  Require(target.Document.find(u'/') == std::u16string::npos, "the document holds no /");
  const std::string wire = velkor::RequestTargetBytes(target);
  for (char c : wire)
    Require(c > 0x20 && c < 0x7F, "the request target is visible ASCII");
  Require(wire.find('#') == std::string::npos, "no fragment is sent");
  for (const std::string& line : velkor::RequestHeaderLines(target, u"agent", u"c=1"))
    Require(line.find_first_of("\r\n") == std::string::npos || line.starts_with("Host:"),
            "no header but Host can carry a line end");
}

// Resolves each URL in turn from a page's own target; a failure stops the chain.
void ResolveChain(std::initializer_list<std::u16string_view> urls) {
  velkor::UrlTarget target{u"http", u"shop.test", 80, u"/a/b/", u"page", u"q=1"};
  try {
    for (std::u16string_view url : urls) {
      target = velkor::ResolveUrl(target, url);
      CheckTarget(target);
    }
  } catch (const velkor::FetchFailure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A Location value arrives one byte per character; the URL before it as the caller wrote it.
  const std::u16string bytes(data, data + size);
  const size_t split = bytes.find(u'\n');
  if (split == std::u16string::npos)
    ResolveChain({bytes});
  else
    ResolveChain({std::u16string_view(bytes).substr(0, split),
                  std::u16string_view(bytes).substr(split + 1)});
  ResolveChain({velkor::fuzz::Utf16Input(data, size)});
  return 0;
}
