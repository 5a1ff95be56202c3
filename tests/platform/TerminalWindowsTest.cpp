#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/Terminal.h"

namespace velkor {
namespace {

// Standard output through a pipe while the object lives.
class PipedOutput {
 public:
  PipedOutput() {
    CreatePipe(&read_, &write_, nullptr, 1 << 20);
    before_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, write_);
  }
  ~PipedOutput() {
    SetStdHandle(STD_OUTPUT_HANDLE, before_);
    CloseHandle(read_);
  }
  PipedOutput(const PipedOutput&) = delete;
  PipedOutput& operator=(const PipedOutput&) = delete;

  std::string Written() {
    SetStdHandle(STD_OUTPUT_HANDLE, before_);
    CloseHandle(write_);
    std::string bytes;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(read_, buffer, sizeof buffer, &count, nullptr) && count > 0)
      bytes.append(buffer, count);
    return bytes;
  }

 private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
  HANDLE before_ = nullptr;
};

TEST(TerminalWindows, APipeIsNoTerminalAndGetsTheBytesUnchangedWithNoCrAdded) {
  PipedOutput pipe;
  EXPECT_FALSE(IsTerminal(StandardStream::Output));
  const std::string csv = "\xEF\xBB\xBF店铺ID,旺旺ID\r\nshop,\x1B[31m\n\n";
  EXPECT_EQ(WriteStandardOutput(csv), 0);
  EXPECT_EQ(pipe.Written(), csv);
}

}  // namespace
}  // namespace velkor
