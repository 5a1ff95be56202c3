#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The results are views into the text handed in, so a page is never copied
// while it is cut up. A temporary text would leave them dangling, hence the
// deleted overloads.
template <class Text>
concept TemporaryText = std::same_as<std::remove_const_t<Text>, std::u16string>;

// The trimmed text between the first occurrence of start and the first
// occurrence of end after it; empty when either is missing.
std::u16string_view ExtractBetween(std::u16string_view text, std::u16string_view start,
                                   std::u16string_view end);
template <TemporaryText Text>
std::u16string_view ExtractBetween(Text&& text, std::u16string_view start,
                                   std::u16string_view end) = delete;

// The trimmed text cut at every occurrence of marker, in order. Zero-length
// pieces are dropped; pieces of blanks only become empty entries. A text of
// blanks gives no pieces. An empty marker never occurs.
std::vector<std::u16string_view> SplitOnMarker(std::u16string_view text,
                                               std::u16string_view marker);
template <TemporaryText Text>
std::vector<std::u16string_view> SplitOnMarker(Text&& text, std::u16string_view marker) = delete;

}  // namespace velkor
