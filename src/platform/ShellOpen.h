#pragma once

#include <cstdint>
#include <string_view>

namespace velkor {

// A top-level window as the system knows it (an HWND on Windows).
using WindowHandle = std::uintptr_t;

// Asks the system to open an address with the handler the user chose for it
// (the default browser for a web address), on behalf of the window owner.
// Returns at once; whether anything opens is the desktop's affair and is not
// reported.
void ShellOpen(std::u16string_view address, WindowHandle owner);

}  // namespace velkor
