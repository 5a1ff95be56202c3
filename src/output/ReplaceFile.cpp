#include "output/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/FileFailure.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessIdentity.h"
#include "platform/Utf.h"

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

// "." and the target's name, "." and the writing process's number, "." and
// the random suffix: a later write to the same target knows the leftovers of
// a process that was killed.
std::string TemporaryPrefix(const std::filesystem::path& path) {
  // Appended piece by piece: GCC 12 at -O3 takes "." + std::string&& for an
  // overlapping copy (-Wrestrict).
  std::string name = ".";
  name += path.filename().string().substr(0, kNameBytesKept);
  name += '.';
  return name;
}

std::filesystem::path TemporaryPath(const std::filesystem::path& path, std::random_device& random) {
  std::string name = TemporaryPrefix(path);
  name += std::to_string(ThisProcessId());
  name += '.';
  std::uniform_int_distribution<std::size_t> letter(0, kSuffixLetters.size() - 1);
  for (std::size_t i = 0; i < kSuffixLength; ++i)
    name += kSuffixLetters[letter(random)];
  return path.parent_path() / name;
}

// The process whose temporary file for path this is, by its name; none for
// any other name.
std::optional<long> WriterOf(const std::filesystem::path& path, std::string_view name) {
  const std::string prefix = TemporaryPrefix(path);
  if (!name.starts_with(prefix))
    return std::nullopt;
  name.remove_prefix(prefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || name.size() - dot - 1 != kSuffixLength ||
      name.substr(dot + 1).find_first_not_of(kSuffixLetters) != std::string_view::npos)
    return std::nullopt;
  constexpr std::size_t kMostDigits = 18;
  const std::optional<std::int64_t> id = ParseDecimal(name.substr(0, dot), kMostDigits);
  return id ? std::optional<long>(static_cast<long>(*id)) : std::nullopt;
}

// Removes the temporary files for path of this user's processes that ended
// before they could put theirs in place: a kill half-way, say.
void RemoveLeftovers(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(
           folder.empty() ? std::filesystem::path(".") : folder, error)) {
    const std::optional<long> writer = WriterOf(path, entry.path().filename().string());
    if (writer && !ProcessExists(*writer) && OwnFile(entry.path()))
      std::filesystem::remove(entry.path(), error);
  }
}

// A file whose every byte is written but that cannot take the target's place
// is kept under a name that no later write takes for a leftover; the name it
// is kept under.
std::filesystem::path KeepFinished(const std::filesystem::path& temporary) {
  const std::filesystem::path kept =
      temporary.parent_path() / temporary.filename().string().substr(1);
  if (::link(temporary.c_str(), kept.c_str()) != 0)
    return temporary;
  ::unlink(temporary.c_str());
  return kept;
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
  RemoveLeftovers(path);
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
  } catch (...) {
    if (file >= 0)
      ::close(file);
    ::unlink(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    const std::filesystem::path kept = KeepFinished(temporary);
    throw FileFailure(FileFailureOf("Cannot write file", path, error).Message() +
                      FromUtf8(". The finished file is kept as \"" + kept.string() + "\"."));
  }
  if (const int error = SyncFolderOf(path); error != 0)
    Fail(path, error);
}

}  // namespace velkor
