#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The title of the program's own boxes: the program's file name up to its
// first ".", first character as it is, the rest in lower case.
std::u16string ApplicationTitle(std::u16string_view programFileName);

// The text of the box for a failure no handler caught: the message with a full
// stop appended, unless it ends in "." or in a character coded below it.
std::u16string FailureBoxText(std::u16string_view message);

}  // namespace velkor
