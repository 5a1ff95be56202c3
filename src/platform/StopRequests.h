#pragma once

namespace velkor {

// The numbers of the two stop requests, those of SIGINT and SIGTERM, so that
// 128 plus the number is the exit status scripts know on every system.
inline constexpr int kInterruptRequest = 2;   // Ctrl-C; on Windows Ctrl-Break too
inline constexpr int kTerminateRequest = 15;  // SIGTERM; on Windows closing the console

// Calls `onStop` with the request's number each time the user or the system
// asks the program to stop; the program goes on meanwhile. `onStop` runs as a
// signal handler on POSIX and on a thread of its own on Windows, so it may
// only touch lock-free atomics and call EndProcessNow. Interrupted system
// calls are restarted.
void CatchStopRequests(void (*onStop)(int request));

// Ends the process at once with `status`, flushing and destroying nothing.
[[noreturn]] void EndProcessNow(int status);

}  // namespace velkor
