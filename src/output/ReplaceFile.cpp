#include "output/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "platform/FileFailure.h"

namespace velkor {

namespace {

constexpr std::string_view kSuffixLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 10;
// Keeps the temporary name within a file system's 255-byte limit.
constexpr std::size_t kNameBytesKept = 200;
constexpr int kAttempts = 100;

[[noreturn]] void Fail(const std::filesystem::path& path, int error) {
  throw FileFailureOf("Cannot write file", path, error);
}

std::filesystem::path TemporaryPath(const std::filesystem::path& path, std::random_device& random) {
  // Appended piece by piece: GCC 12 at -O3 takes "." + std::string&& for an
  // overlapping copy (-Wrestrict).
  std::string name = ".";
  name += path.filename().string().substr(0, kNameBytesKept);
  name += '.';
  std::uniform_int_distribution<std::size_t> letter(0, kSuffixLetters.size() - 1);
  for (std::size_t i = 0; i < kSuffixLength; ++i)
    name += kSuffixLetters[letter(random)];
  return path.parent_path() / name;
}

// Creates a file that did not exist before, so that nothing else can be
// written through its name.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = TemporaryPath(path, random);
    const int file =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (file >= 0)
      return file;
    if (errno != EEXIST)
      Fail(path, errno);
  }
  Fail(path, EEXIST);
}

int SyncFolderOf(const std::filesystem::path& path) {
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

}  // namespace

void ReplaceFile(
    const std::filesystem::path& path,
    const std::function<void(int file, const std::filesystem::path& temporary)>& write) {
  std::filesystem::path temporary;
  int file = CreateTemporary(path, temporary);
  try {
    write(file, temporary);
    if (::fsync(file) != 0)
      Fail(path, errno);
    const int closed = ::close(file);
    file = -1;
    if (closed != 0)
      Fail(path, errno);
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
      Fail(path, errno);
  } catch (...) {
    if (file >= 0)
      ::close(file);
    ::unlink(temporary.c_str());
    throw;
  }
  if (const int error = SyncFolderOf(path); error != 0)
    Fail(path, error);
}

}  // namespace velkor
