/*
 * Makes writes fail on purpose for as long as an object lives, by lowering this process's file
 * size limit or by mounting a small tmpfs over a temporary folder.
 */
#include "support/FailingWrites.h"

#include <signal.h>
#include <sys/mount.h>

#include <stdexcept>
#include <string>

namespace velkor::test {

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  if (getrlimit(RLIMIT_FSIZE, &before_) != 0)
    throw std::runtime_error("cannot read the file size limit");
  handlerBefore_ = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = before_;
  // Only the soft limit moves: the untouched hard limit lets the destructor raise it again without
  // privileges.
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
    throw std::runtime_error("cannot set the file size limit");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &before_);
  signal(SIGXFSZ, handlerBefore_);
}

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = mount("velkor-test", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                   options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  if (mounted_)
    umount2(folder_.Path().c_str(), MNT_DETACH);
}

}  // namespace velkor::test
