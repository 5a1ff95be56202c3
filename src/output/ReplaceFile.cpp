#include "output/ReplaceFile.h"

#include <random>
#include <string>
#include <string_view>

#include "platform/FileFailure.h"
#include "platform/PathText.h"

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
  name += Utf8Of(path.filename()).substr(0, kNameBytesKept);
  name += '.';
  std::uniform_int_distribution<std::size_t> letter(0, kSuffixLetters.size() - 1);
  for (std::size_t i = 0; i < kSuffixLength; ++i)
    name += kSuffixLetters[letter(random)];
  return path.parent_path() / PathFromUtf8(name);
}

// Creates a file that did not exist before, so that nothing else can be
// written through its name.
FileHandle CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  std::random_device random;
  int error = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = TemporaryPath(path, random);
    const NewFile created = CreateNewFile(temporary);
    if (created.File != kNoFile)
      return created.File;
    if (!created.NameTaken)
      Fail(path, created.Error);
    error = created.Error;
  }
  Fail(path, error);
}

}  // namespace

void ReplaceFile(
    const std::filesystem::path& path,
    const std::function<void(FileHandle file, const std::filesystem::path& temporary)>& fill) {
  std::filesystem::path temporary;
  FileHandle file = CreateTemporary(path, temporary);
  try {
    fill(file, temporary);
    if (const int error = SyncFile(file); error != 0)
      Fail(path, error);
    const int closed = CloseFile(file);
    file = kNoFile;
    if (closed != 0)
      Fail(path, closed);
    if (const int error = MoveOver(temporary, path); error != 0)
      Fail(path, error);
  } catch (...) {
    if (file != kNoFile)
      CloseFile(file);
    RemoveFile(temporary);
    throw;
  }
  if (const int error = SyncFolderOf(path); error != 0)
    Fail(path, error);
}

}  // namespace velkor
