/*
 * Reads the output to its end before pclose waits for the command, so one that fills the pipe is
 * not left stuck; standard error is not captured.
 */
#include "support/ShellCommand.h"

#include <array>
#include <cstdio>

namespace velkor::test {

ShellCommandResult RunShellCommand(const std::string& command) {
  ShellCommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  std::array<char, 4096> buffer;
  while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
    result.Output.append(buffer.data(), read);
  result.Status = pclose(pipe);
  return result;
}

}  // namespace velkor::test
