/*
 * Splits a keyword text in one forward pass. ReadAll looks at the unit where an item starts and
 * lets ReadQuoted or ReadPlain consume it, then steps over blanks and at most one separator. The
 * readers share position_, and each round moves it, so the loop ends.
 */
#include "harvest/KeywordList.h"

namespace velkor {

namespace {

constexpr char16_t kSeparator = u'|';
constexpr char16_t kQuote = u'"';

// U+0001 to U+0020 separate keywords; NUL is part of a keyword.
bool IsSeparatingBlank(char16_t c) {
  return c >= 0x01 && c <= 0x20;
}

class KeywordReader {
 public:
  explicit KeywordReader(std::u16string_view text) : text_(text) {}

  std::vector<std::u16string> ReadAll() {
    std::vector<std::u16string> items;
    SkipBlanks();
    while (!AtEnd()) {
      // ReadPlain returns an empty item without moving when it starts on a separator, so "a||b"
      // gives "a", "" and "b".
      items.push_back(Current() == kQuote ? ReadQuoted() : ReadPlain());
      SkipBlanks();
      if (!AtEnd() && Current() == kSeparator) {
        // A separator that is the very last unit adds one more empty item: "a|" gives "a" and "",
        // while "a| " gives only "a".
        if (position_ + 1 == text_.size())
          items.emplace_back();
        ++position_;
        SkipBlanks();
      }
    }
    return items;
  }

 private:
  bool AtEnd() const { return position_ >= text_.size(); }
  char16_t Current() const { return text_[position_]; }

  void SkipBlanks() {
    while (!AtEnd() && IsSeparatingBlank(Current()))
      ++position_;
  }

  // Up to the next quote that is not doubled, or to the end without one.
  std::u16string ReadQuoted() {
    std::u16string item;
    ++position_;
    while (!AtEnd()) {
      const char16_t c = text_[position_++];
      if (c != kQuote) {
        item += c;
      } else if (!AtEnd() && Current() == kQuote) {
        // A doubled quote is kept as one, so "x""y" in quotes reads as x"y.
        item += kQuote;
        ++position_;
      } else {
        break;
      }
    }
    return item;
  }

  std::u16string ReadPlain() {
    const std::size_t start = position_;
    while (!AtEnd() && Current() != kSeparator && !IsSeparatingBlank(Current()))
      ++position_;
    return std::u16string(text_.substr(start, position_ - start));
  }

  std::u16string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::vector<std::u16string> SplitKeywordList(std::u16string_view text) {
  return KeywordReader(text).ReadAll();
}

}  // namespace velkor
