/*
 * Finds a character set by binary search over lower-case names, which must be sorted in ascending
 * order. A hit leads through its record to a run of registry names, while the browser encoding
 * belongs to the matched name itself.
 */
#include "net/CharsetTable.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/AsciiText.h"

namespace velkor {

namespace {
struct RegistryRecord {
  std::size_t First;
  std::size_t Count;
};

struct LowerCaseName {
  std::string_view Name;
  std::size_t Record;
  std::string_view BrowserEncoding;
};

#include "net/IanaCharsetTable.inc"
}  // namespace

std::optional<Charset> FindCharset(std::string_view name) {
  const std::string lower = AsciiLowercase(name);
  const auto found = std::ranges::lower_bound(kNamesByLowerCase, std::string_view(lower), {},
                                              &LowerCaseName::Name);
  // The search gives the first name not less than the one sought, so a miss shows as the end or as
  // a different name.
  if (found == std::end(kNamesByLowerCase) || found->Name != lower)
    return std::nullopt;
  Charset charset = CharsetAt(found->Record);
  charset.BrowserEncoding = found->BrowserEncoding;
  return charset;
}

std::size_t CharsetCount() {
  return std::size(kRecords);
}

// The index must be below CharsetCount().
Charset CharsetAt(std::size_t index) {
  const RegistryRecord& record = kRecords[index];
  return {index, std::span(kRegistryNames).subspan(record.First, record.Count), {}};
}

}  // namespace velkor
