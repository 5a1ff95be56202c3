#pragma once

#include <exception>
#include <string>

namespace velkor {

// The text a failure carries: a Failure's own message, else what() read as UTF-8.
std::u16string MessageOf(const std::exception& failure);

}  // namespace velkor
