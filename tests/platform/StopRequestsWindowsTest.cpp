#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/ConsoleControl.h"
#include "platform/StopRequests.h"

namespace velkor {
namespace {

std::atomic<int> lastRequest{0};

void Record(int request) {
  lastRequest.store(request);
}

// Wine cannot send the console's events (GenerateConsoleCtrlEvent makes no
// close event), so the handler is called as Windows would call it.
TEST(StopRequestsWindows, CtrlCAndCtrlBreakAreTheInterruptRequestAndTheProgramGoesOn) {
  CatchStopRequests(Record);
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    lastRequest.store(0);
    EXPECT_TRUE(OnConsoleControl(event)) << event;
    EXPECT_EQ(lastRequest.load(), kInterruptRequest) << event;
  }
}

TEST(StopRequestsWindows, ClosingTheConsoleIsTheTerminateRequestHeldUntilTheProgramEndsItself) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CatchStopRequests(Record);
        std::thread([] {
          OnConsoleControl(CTRL_CLOSE_EVENT);
          // Windows would end the process here, before the rows are written.
          EndProcessNow(1);
        }).detach();
        while (lastRequest.load() == 0)
          Sleep(10);
        // The program writes what it has, then ends with the status of SIGTERM.
        Sleep(200);
        EndProcessNow(128 + lastRequest.load());
      },
      testing::ExitedWithCode(143), "");
}

}  // namespace
}  // namespace velkor
