/*
 * Opens a path, checks that it is a plain file within the limit, and counts the bytes as they are
 * read. The checks use fstat on the open descriptor, so they describe the very file that Read goes
 * on to read, even if the path is renamed meanwhile.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/RegularFile.h"
#include "platform/SystemError.h"

namespace velkor {

RegularFile::RegularFile(const std::filesystem::path& path, std::uint64_t maxBytes)
    : handle_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)),
      maxBytes_(maxBytes) {
  if (handle_ < 0)
    throw RegularFileRefused(ReadProblem::CannotOpen, errno);
  const int descriptor = static_cast<int>(handle_);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(descriptor);
    throw RegularFileRefused(ReadProblem::CannotOpen, error);
  }
  // A constructor that throws does not run the destructor, so the descriptor has to be closed
  // here.
  const auto refuse = [descriptor](ReadProblem problem, int error) {
    ::close(descriptor);
    throw RegularFileRefused(problem, error);
  };
  if (S_ISDIR(status.st_mode))
    refuse(ReadProblem::IsAFolder, ErrorNumberOf(KnownError::IsAFolder));
  if (!S_ISREG(status.st_mode))
    refuse(ReadProblem::NotARegularFile, 0);
  if (static_cast<std::uint64_t>(status.st_size) > maxBytes_)
    refuse(ReadProblem::TooLarge, ErrorNumberOf(KnownError::TooLarge));
}

RegularFile::~RegularFile() {
  ::close(static_cast<int>(handle_));
}

std::size_t RegularFile::Read(char* buffer, std::size_t size) {
  ssize_t count;
  do {
    count = ::read(static_cast<int>(handle_), buffer, size);
  } while (count < 0 && errno == EINTR);
  if (count < 0)
    throw RegularFileRefused(ReadProblem::CannotRead, errno);
  bytesRead_ += static_cast<std::uint64_t>(count);
  // Reaching the limit exactly is allowed: with maxBytes 10, a total of 10 passes and 11 throws.
  if (bytesRead_ > maxBytes_)
    throw RegularFileRefused(ReadProblem::TooLarge, ErrorNumberOf(KnownError::TooLarge));
  return static_cast<std::size_t>(count);
}

}  // namespace velkor
