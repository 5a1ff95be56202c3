#include "output/ReplaceFile.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/FileFailure.h"
#include "platform/PathText.h"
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
  name += Utf8Of(path.filename()).substr(0, kNameBytesKept);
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
  return path.parent_path() / PathFromUtf8(name);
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
    const std::optional<long> writer = WriterOf(path, Utf8Of(entry.path().filename()));
    if (writer && !ProcessExists(*writer) && OwnFile(entry.path()))
      std::filesystem::remove(entry.path(), error);
  }
}

// A file whose every byte is written but that cannot take the target's place
// is kept under a name that no later write takes for a leftover; the name it
// is kept under.
std::filesystem::path KeepFinished(const std::filesystem::path& temporary) {
  const std::filesystem::path kept =
      temporary.parent_path() / PathFromUtf8(Utf8Of(temporary.filename()).substr(1));
  return MoveToFreeName(temporary, kept) == 0 ? kept : temporary;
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
  RemoveLeftovers(path);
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
  } catch (...) {
    if (file != kNoFile)
      CloseFile(file);
    RemoveFile(temporary);
    throw;
  }
  if (const int error = MoveOver(temporary, path); error != 0) {
    const std::filesystem::path kept = KeepFinished(temporary);
    throw FileFailure(FileFailureOf("Cannot write file", path, error).Message() +
                      FromUtf8(". The finished file is kept as \"" + Utf8Of(kept) + "\"."));
  }
  if (const int error = SyncFolderOf(path); error != 0)
    Fail(path, error);
}

}  // namespace velkor
