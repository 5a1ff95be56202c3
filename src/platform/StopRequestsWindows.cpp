#include <windows.h>

#include <atomic>

#include "platform/ConsoleControl.h"
#include "platform/StopRequests.h"

namespace velkor {

namespace {

std::atomic<void (*)(int)> stopHandler{nullptr};

}  // namespace

BOOL WINAPI OnConsoleControl(DWORD event) {
  void (*const onStop)(int) = stopHandler.load();
  if (onStop == nullptr)
    return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      onStop(kInterruptRequest);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      onStop(kTerminateRequest);
      // Windows ends the process as soon as this returns, and some 5 s after
      // the event in any case: the program ends itself before then.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

void CatchStopRequests(void (*onStop)(int request)) {
  stopHandler.store(onStop);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void EndProcessNow(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // TerminateProcess does not return for the calling process.
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace velkor
