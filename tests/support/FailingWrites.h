#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <filesystem>

#include "support/TempDir.h"

namespace velkor::test {

// While it lives, a write that would make any file of this process larger than
// `bytes` fails with EFBIG ("File too large") instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*handlerBefore_)(int) = nullptr;
};

// A fresh folder on a file system of `bytes`, so that a write past that fails
// with ENOSPC ("No space left on device"). Mounting needs root; Mounted() says
// whether it worked.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  TempDir folder_;
  bool mounted_ = false;
};

}  // namespace velkor::test
