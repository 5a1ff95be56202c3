#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The body of a response as text, in the character set that the response or
// the page declares. contentType is the "Content-Type" header's value (empty
// when there is none): no other header of the response can name a character
// set, and a meta element's headers replace it. Never fails.
std::u16string DecodeBody(std::u16string_view contentType, std::string_view body);

}  // namespace velkor
