#include <windows.h>

#include "platform/ProcessIdentity.h"
#include "platform/Utf.h"

namespace velkor {

std::string MachineName() {
  // The DNS host name, as gethostname gives it, not the upper-case NetBIOS name.
  wchar_t name[256] = {};
  DWORD length = 256;
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &length))
    return {};
  return ToUtf8(std::u16string(name, name + length));
}

long ThisProcessId() {
  return static_cast<long>(GetCurrentProcessId());
}

bool ProcessExists(long id) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // Another user's process may be there though it cannot be opened.
  if (process == nullptr)
    return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD status = 0;
  const bool running = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

}  // namespace velkor
