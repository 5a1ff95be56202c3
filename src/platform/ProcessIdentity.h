#pragma once

#include <string>

namespace velkor {

// This machine and processes by their system-wide number, for names that say
// which worker or process holds or made something. The Windows side answers
// from GetComputerNameExW, GetCurrentProcessId and OpenProcess.

// This machine's network name as the system gives it, as UTF-8; empty when it
// has none.
std::string MachineName();

// This process's system-wide number, unique among the running processes.
long ThisProcessId();

// Whether a process of that number runs now, whoever's it is.
bool ProcessExists(long id);

}  // namespace velkor
