#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

namespace velkor {

// Why a regular file could not be read.
enum class ReadProblem {
  CannotOpen,       // the system refused the open; Error says why
  IsAFolder,        // Error is ErrorNumberOf(KnownError::IsAFolder)
  NotARegularFile,  // a FIFO, a device, a socket: anything but a plain file
  TooLarge,         // larger than the limit, when opened or while read; Error is
                    // ErrorNumberOf(KnownError::TooLarge)
  CannotRead,       // a read failed; Error says why
};

// Thrown by RegularFile; the caller words the message, naming the file.
class RegularFileRefused : public std::exception {
 public:
  RegularFileRefused(ReadProblem problem, int error) : problem_(problem), error_(error) {}
  const char* what() const noexcept override { return "regular file refused"; }
  ReadProblem Problem() const { return problem_; }
  // The system's error number, for SystemErrorText; 0 for NotARegularFile.
  int Error() const { return error_; }

 private:
  ReadProblem problem_;
  int error_;
};

// A plain file on disk opened for reading, of at most `maxBytes`. Opening does
// not block, so that a FIFO or a device is looked at and refused rather than
// waited for, and a link is followed. Only the open and the size check happen
// in the constructor; the file stays open while the object lives.
class RegularFile {
 public:
  // Throws RegularFileRefused: CannotOpen, IsAFolder, NotARegularFile or TooLarge.
  RegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Reads the next bytes into `buffer`, going on after an interruption; 0 at
  // the end of the file. Throws RegularFileRefused: CannotRead, or TooLarge
  // once more than maxBytes have been read from a file that grew.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  std::intptr_t handle_;  // a descriptor on POSIX, a HANDLE on Windows
  std::uint64_t maxBytes_;
  std::uint64_t bytesRead_ = 0;
};

// The whole content of a RegularFile; throws as its constructor and Read do.
std::string ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

}  // namespace velkor
