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

}  // namespace velkor
