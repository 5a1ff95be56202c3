#pragma once

namespace velkor {

// Processes by their system-wide number, for names that say which process
// made a file. The Windows side answers from GetCurrentProcessId and
// OpenProcess.

long ThisProcessId();

// Whether a process of that number runs now, whoever's it is.
bool ProcessExists(long id);

}  // namespace velkor
