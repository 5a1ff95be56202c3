/*
 * Standard error goes through stdio and is flushed at once; standard output goes straight to the
 * descriptor, past stdio's buffer.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/Files.h"
#include "platform/Terminal.h"

namespace velkor {

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void WriteStandardError(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

int WriteStandardOutput(std::string_view utf8) {
  return WriteAll(STDOUT_FILENO, utf8);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // With argc 0, argv + 1 would lie beyond the end of the range.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace velkor
