#pragma once

#include <string>
#include <string_view>

#include "HttpHeaders.h"

namespace velkor {

// The body of a response as text, in the character set that the response or
// the page declares. contentType is the "Content-Type" header's value (empty
// when there is none); headers are all the response's headers. Never fails.
std::u16string DecodeBody(std::u16string_view contentType, const HttpHeaders& headers,
                          std::string_view body);

}  // namespace velkor
