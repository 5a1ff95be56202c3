#include <windows.h>

// Needs the types of windows.h.
#include <shellapi.h>

#include <string>

#include "platform/ShellOpen.h"

namespace velkor {

// No verb (the shell's default action), no parameters, no working folder. The
// shell reports a failure to the user itself, so its result is not examined.
void ShellOpen(std::u16string_view address, WindowHandle owner) {
  const std::u16string file(address);
  ShellExecuteW(reinterpret_cast<HWND>(owner), nullptr, reinterpret_cast<LPCWSTR>(file.c_str()),
                nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace velkor
