#pragma once

#include <string_view>

namespace velkor {

// Writes every byte to the open file, going on after interruptions.
// Returns 0 or the errno of the first failed write.
int WriteAll(int file, std::string_view bytes);

}  // namespace velkor
