#pragma once

#include <windows.h>

namespace velkor {

// The console control handler that CatchStopRequests installs on Windows:
// Ctrl-C and Ctrl-Break are the interrupt request, closing the console (and
// logging off or shutting down) the terminate request. Apart so that tests
// can call it as Windows would; Wine cannot send a close event.
BOOL WINAPI OnConsoleControl(DWORD event);

}  // namespace velkor
