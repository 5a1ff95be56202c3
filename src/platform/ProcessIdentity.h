#pragma once

#include <string>

namespace velkor {

// This machine and this process, for names that say which worker or process
// holds something. The Windows side answers from GetComputerNameExW and
// GetCurrentProcessId.

// This machine's network name as the system gives it, as UTF-8; empty when it
// has none.
std::string MachineName();

// This process's system-wide number, unique among the running processes.
long ThisProcessId();

}  // namespace velkor
