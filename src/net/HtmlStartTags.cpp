/*
 * Walks an HTML page once from front to back and hands out its start tags one by one. Next finds a
 * tag and its name, then ReadAttributes goes on from the shared position at_ and leaves it behind
 * the tag. Names and values are slices of the page, with character references left undecoded.
 */
#include "net/HtmlStartTags.h"

#include <algorithm>

#include "platform/AsciiText.h"

namespace velkor {

bool HtmlStartTags::Tag::Is(std::string_view name) const {
  return EqualsIgnoringAsciiCase(Name, name);
}

std::optional<std::string_view> HtmlStartTags::Tag::Find(std::string_view name) const {
  // When an attribute is repeated, the first one wins.
  const auto found = std::ranges::find_if(Attributes, [name](const Attribute& attribute) {
    return EqualsIgnoringAsciiCase(attribute.Name, name);
  });
  if (found == Attributes.end())
    return std::nullopt;
  return found->Value;
}

std::optional<HtmlStartTags::Tag> HtmlStartTags::Next() {
  while (at_ < page_.size()) {
    const std::size_t open = page_.find('<', at_);
    if (open == std::string_view::npos || open + 1 == page_.size())
      break;
    const std::string_view rest = page_.substr(open + 1);
    // Without a closing "-->" the find gives npos, and the min moves at_ to the page's end. The
    // four characters "<!--" keep size() - 3 from wrapping.
    if (rest.starts_with("!--")) {
      // "<!-->" and "<!--->" are whole comments too.
      at_ = std::min(page_.find("-->", open + 2), page_.size() - 3) + 3;
    } else if (rest.front() == '/' || rest.front() == '!' || rest.front() == '?') {
      at_ = std::min(page_.find('>', open), page_.size() - 1) + 1;
    } else if (IsAsciiLetter(rest.front())) {
      const auto nameEnd = std::ranges::find_if(
          rest, [](char c) { return IsSpaceTabCrLfFf(c) || c == '/' || c == '>'; });
      const std::string_view name = rest.substr(0, nameEnd - rest.begin());
      at_ = open + 1 + name.size();
      ReadAttributes();
      return Tag{name, attributes_};
    } else {
      // This "<" is plain text. Only it is skipped, so in "<<p>" the second one still opens a tag.
      at_ = open + 1;
    }
  }
  at_ = page_.size();
  return std::nullopt;
}

// Reads the attributes up to the tag's ">"; values are double-quoted, single-quoted or bare.
void HtmlStartTags::ReadAttributes() {
  attributes_.clear();
  const auto skip = [this](auto&& skipped) {
    while (at_ < page_.size() && skipped(page_[at_]))
      ++at_;
  };
  for (;;) {
    skip([](char c) { return IsSpaceTabCrLfFf(c) || c == '/'; });
    if (at_ >= page_.size())
      return;
    if (page_[at_] == '>') {
      ++at_;
      return;
    }
    // The first character is taken whatever it is, so "=x" is a name.
    const std::size_t nameStart = at_++;
    skip([](char c) { return !IsSpaceTabCrLfFf(c) && c != '/' && c != '>' && c != '='; });
    Attribute attribute{page_.substr(nameStart, at_ - nameStart), {}};
    skip(IsSpaceTabCrLfFf);
    if (at_ < page_.size() && page_[at_] == '=') {
      ++at_;
      skip(IsSpaceTabCrLfFf);
      if (at_ < page_.size() && (page_[at_] == '"' || page_[at_] == '\'')) {
        // An unclosed quote makes the value run to the page's end.
        const std::size_t close = std::min(page_.find(page_[at_], at_ + 1), page_.size());
        attribute.Value = page_.substr(at_ + 1, close - at_ - 1);
        at_ = std::min(close + 1, page_.size());
      } else {
        const std::size_t valueStart = at_;
        // A slash stays in a bare value: "href=a/>" gives "a/".
        skip([](char c) { return !IsSpaceTabCrLfFf(c) && c != '>'; });
        attribute.Value = page_.substr(valueStart, at_ - valueStart);
      }
    }
    attributes_.push_back(attribute);
  }
}

}  // namespace velkor
