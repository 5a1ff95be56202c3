// Splits any UTF-16 text. The items, each quoted and joined by "|", must split
// back to themselves; a text without quotes must give its fields' words.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Utf16Input.h"
#include "harvest/KeywordList.h"

namespace {

std::u16string Quoted(const std::vector<std::u16string>& items) {
  std::u16string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0)
      joined += u'|';
    joined += u'"';
    for (const char16_t c : items[i]) {
      joined += c;
      if (c == u'"')
        joined += u'"';
    }
    joined += u'"';
  }
  return joined;
}

bool IsSeparatingBlank(char16_t c) {
  return c >= 0x01 && c <= 0x20;
}

// The items of a text without quotes, read another way: the fields between
// the "|"s give their words; a field without words gives one empty item,
// except a last one made of blanks only.
std::vector<std::u16string> UnquotedItems(std::u16string_view text) {
  while (!text.empty() && IsSeparatingBlank(text.front()))
    text.remove_prefix(1);
  std::vector<std::u16string> items;
  if (text.empty())
    return items;
  for (std::size_t start = 0;;) {
    const std::size_t bar = std::min(text.find(u'|', start), text.size());
    const std::u16string_view field = text.substr(start, bar - start);
    const std::size_t before = items.size();
    std::u16string word;
    for (const char16_t c : field) {
      if (!IsSeparatingBlank(c)) {
        word += c;
      } else if (!word.empty()) {
        items.push_back(std::move(word));
        word.clear();
      }
    }
    if (!word.empty())
      items.push_back(std::move(word));
    const bool last = bar == text.size();
    if (items.size() == before && (!last || field.empty()))
      items.emplace_back();
    if (last)
      return items;
    start = bar + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::fuzz::Require;
  const std::u16string text = velkor::fuzz::Utf16Input(data, size);
  const auto items = velkor::SplitKeywordList(text);

  std::size_t characters = 0;
  for (const auto& item : items)
    characters += item.size();
  Require(characters <= text.size(), "the items hold no more characters than the text");
  Require(velkor::SplitKeywordList(Quoted(items)) == items,
          "quoted items split back to themselves");

  if (text.find(u'"') == std::u16string::npos)
    Require(items == UnquotedItems(text), "a text without quotes splits into its fields' words");
  return 0;
}
