#pragma once

#include <string>

namespace velkor::test {

struct ShellCommandResult {
  std::string Output;
  // As pclose gives it; -1 when the shell could not be started.
  int Status = -1;
};

// Runs `command` through /bin/sh and gives what it wrote on standard output.
ShellCommandResult RunShellCommand(const std::string& command);

}  // namespace velkor::test
