#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FileBytes.h"

namespace velkor::test {

// A program started in a folder of its own, its standard output and error
// going to the files "stdout" and "stderr" there, its standard input empty.
class Program {
 public:
  Program(const std::vector<std::string>& arguments, const std::filesystem::path& folder);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void Signal(int signal) const;
  // Waits for the end: the exit status, or 128 plus the signal that ended it.
  int Wait();

  std::string StandardOutput() const;
  std::string StandardError() const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace velkor::test
