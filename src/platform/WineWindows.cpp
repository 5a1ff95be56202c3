#include <windows.h>

#include "platform/Wine.h"

namespace velkor {

// Wine's ntdll exports its version; Windows' does not.
bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace velkor
