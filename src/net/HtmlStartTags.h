#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velkor {

// The start tags of an HTML page in order, read one byte per character in place. Comments,
// end tags, doctypes and processing instructions are passed over.
class HtmlStartTags {
 public:
  struct Attribute {
    std::string_view Name;
    std::string_view Value;  // without its quotes; empty when the attribute has no value
  };

  // Valid until the next call of Next.
  struct Tag {
    std::string_view Name;
    std::span<const Attribute> Attributes;

    bool Is(std::string_view name) const;
    // The first attribute of that name (compared without regard to ASCII case).
    std::optional<std::string_view> Find(std::string_view name) const;
  };

  explicit HtmlStartTags(std::string_view page) : page_(page) {}

  // The next start tag; nothing at the end of the page.
  std::optional<Tag> Next();

 private:
  void ReadAttributes();

  std::string_view page_;
  std::size_t at_ = 0;
  std::vector<Attribute> attributes_;
};

}  // namespace velkor
