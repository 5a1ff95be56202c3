/*
 * Opens a path with CreateFileW, checks the open handle, and reads from it under a running byte
 * count. Since the checks ask the handle and not the path, they hold for the file that is read.
 * The handle belongs to the object once the constructor succeeds; until then each refusal closes
 * it.
 */
#include <windows.h>

#include <algorithm>

#include "platform/RegularFile.h"
#include "platform/SystemError.h"

namespace velkor {

namespace {

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

int LastError() {
  return static_cast<int>(GetLastError());
}

// FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so that it is named as one.
HANDLE OpenForReading(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path, std::uint64_t maxBytes)
    : handle_(reinterpret_cast<std::intptr_t>(OpenForReading(path))), maxBytes_(maxBytes) {
  const HANDLE file = Handle(handle_);
  if (file == INVALID_HANDLE_VALUE)
    throw RegularFileRefused(ReadProblem::CannotOpen, LastError());
  // The destructor does not run after a throw in the constructor, so this closes the handle.
  // Callers' LastError() argument is evaluated before the call, so CloseHandle cannot disturb it.
  const auto refuse = [file](ReadProblem problem, int error) {
    CloseHandle(file);
    throw RegularFileRefused(problem, error);
  };
  // Pipes and character devices stop here, before they are asked for file information.
  if (GetFileType(file) != FILE_TYPE_DISK)
    refuse(ReadProblem::NotARegularFile, 0);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information))
    refuse(ReadProblem::CannotOpen, LastError());
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    refuse(ReadProblem::IsAFolder, ErrorNumberOf(KnownError::IsAFolder));
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0)
    refuse(ReadProblem::NotARegularFile, 0);
  // The size comes in two halves: high 1 and low 5 make 4294967301 bytes.
  const std::uint64_t size =
      (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  if (size > maxBytes_)
    refuse(ReadProblem::TooLarge, ErrorNumberOf(KnownError::TooLarge));
}

RegularFile::~RegularFile() {
  CloseHandle(Handle(handle_));
}

std::size_t RegularFile::Read(char* buffer, std::size_t size) {
  DWORD count = 0;
  // ReadFile takes a 32-bit count, so a larger request is cut to 1 GiB. The caller gets a shorter
  // read and asks again.
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(Handle(handle_), buffer, wanted, &count, nullptr))
    throw RegularFileRefused(ReadProblem::CannotRead, LastError());
  bytesRead_ += count;
  if (bytesRead_ > maxBytes_)
    throw RegularFileRefused(ReadProblem::TooLarge, ErrorNumberOf(KnownError::TooLarge));
  return count;
}

}  // namespace velkor
