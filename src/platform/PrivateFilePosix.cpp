#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/PrivateFile.h"

namespace velkor {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Root may remove and rename any file, whoever owns it or its folder.
bool MayRemoveAnyFile() {
  return ::geteuid() == 0;
}

}  // namespace

std::error_code CreatePrivateFile(const std::filesystem::path& path) {
  const int file =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  if (file < 0)
    return {errno, std::system_category()};
  // The umask may take bits away, never add them; the mode is set all the same
  // for a file system that ignores the one asked for.
  const int error = ::fchmod(file, kOwnerOnly) != 0 ? errno : 0;
  ::close(file);
  return {error, std::system_category()};
}

std::optional<std::string> ForeignFileProblem(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0)
    return std::nullopt;
  if (S_ISLNK(status.st_mode))
    return "a symbolic link";
  if (!S_ISREG(status.st_mode))
    return "not a regular file";
  if (status.st_uid != ::geteuid())
    return "owned by another user";
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "writable by other users";
  return std::nullopt;
}

std::optional<std::string> ReplacementProblem(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";
  struct stat file {};
  struct stat parent {};
  if (::lstat(path.c_str(), &file) != 0 || ::stat(folder.c_str(), &parent) != 0)
    return std::nullopt;
  const uid_t user = ::geteuid();
  if ((parent.st_mode & S_ISVTX) != 0 && file.st_uid != user && parent.st_uid != user &&
      !MayRemoveAnyFile())
    return "another user's in a folder where only a file's owner may replace it";
  return std::nullopt;
}

bool OwnFile(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_uid == ::geteuid();
}

bool FolderWritable(const std::filesystem::path& folder) {
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace velkor
