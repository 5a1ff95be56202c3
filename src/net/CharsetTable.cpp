#include "CharsetTable.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace velkor {

namespace {
struct RegistryRecord {
  std::size_t First;
  std::size_t Count;
};

struct LowerCaseName {
  std::string_view Name;
  std::size_t Record;
};

#include "IanaCharsetTable.inc"

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
}  // namespace

std::optional<Charset> FindCharset(std::string_view name) {
  std::string lower(name);
  std::ranges::transform(lower, lower.begin(), AsciiLower);
  const auto found = std::ranges::lower_bound(kNamesByLowerCase, std::string_view(lower), {},
                                              &LowerCaseName::Name);
  if (found == std::end(kNamesByLowerCase) || found->Name != lower)
    return std::nullopt;
  return CharsetAt(found->Record);
}

std::size_t CharsetCount() {
  return std::size(kRecords);
}

Charset CharsetAt(std::size_t index) {
  const RegistryRecord& record = kRecords[index];
  return {index, std::span(kRegistryNames).subspan(record.First, record.Count)};
}

std::size_t CharsetNameCount() {
  return std::size(kNamesByLowerCase);
}

}  // namespace velkor
