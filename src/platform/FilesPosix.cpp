/*
 * Carries out the file operations with POSIX calls, reading errno right after the call that
 * failed. A file is replaced whole by CreateNewFile, WriteAll, SyncFile and CloseFile under a new
 * name, then MoveOver and SyncFolderOf.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Files.h"

namespace velkor {

namespace {

int Descriptor(FileHandle file) {
  return static_cast<int>(file);
}

}  // namespace

int WriteAll(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(Descriptor(file), bytes.data(), bytes.size());
    if (written < 0) {
      // A signal came before anything was written, so the same bytes are tried again.
      if (errno == EINTR)
        continue;
      return errno;
    }
    // A short write is no error: if 4 of 10 bytes went out, the next round writes the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int SyncFile(FileHandle file) {
  return ::fsync(Descriptor(file)) != 0 ? errno : 0;
}

int CloseFile(FileHandle file) {
  return ::close(Descriptor(file)) != 0 ? errno : 0;
}

NewFile CreateNewFile(const std::filesystem::path& path) {
  // O_EXCL fails with EEXIST for whatever holds the name, even a dangling link.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (file >= 0)
    return {file, 0, false};
  return {kNoFile, errno, errno == EEXIST};
}

int MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

void RemoveFile(const std::filesystem::path& path) {
  ::unlink(path.c_str());
}

int SyncFolderOf(const std::filesystem::path& path) {
  // For "rows.csv" the parent is empty, and "." is opened instead.
  const std::filesystem::path parent = path.parent_path();
  const int folder =
      ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return errno;
  // Some file systems cannot flush a folder; the rename stands all the same.
  const int error = ::fsync(folder) != 0 && errno != EINVAL ? errno : 0;
  ::close(folder);
  return error;
}

DumpFile OpenDumpFile(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO would block the open without it.
  const int file = ::open(
      path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (file < 0)
    return {kNoFile, errno, false};
  // The checks ask the open descriptor, not the path, so the file checked is the one emptied even
  // if the name changes hands meanwhile.
  struct stat status {};
  DumpFile refused{kNoFile, 0, false};
  if (::fstat(file, &status) != 0)
    refused.Error = errno;
  else if (!S_ISREG(status.st_mode))
    refused.NotARegularFile = true;
  // Only a regular file is cut to nothing.
  else if (::ftruncate(file, 0) != 0)
    refused.Error = errno;
  else
    return {file, 0, false};
  ::close(file);
  return refused;
}

int WriteAccessError(const std::filesystem::path& path) {
  // access() judges by the real user ID, not the effective one.
  return ::access(path.c_str(), W_OK) != 0 ? errno : 0;
}

}  // namespace velkor
