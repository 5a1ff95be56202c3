#pragma once

namespace velkor {

// Whether the program runs under Wine rather than on Windows itself; false
// on any other system.
bool RunsUnderWine();

}  // namespace velkor
