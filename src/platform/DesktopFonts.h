#pragma once

#include <string>
#include <vector>

namespace velkor {

// The families that draw the window's Chinese texts, the preferred first: the
// system's own Chinese UI fonts on Windows, the font the Debian package
// depends on elsewhere.
std::vector<std::u16string> ChineseUiFontFamilies();

}  // namespace velkor
