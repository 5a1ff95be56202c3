#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Files.h"

namespace velkor {

namespace {

HANDLE Handle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

FileHandle FromHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

int LastError() {
  return static_cast<int>(GetLastError());
}

// What Windows answers while another program (a virus scanner, a spreadsheet
// that has the file open) holds the target for a moment.
bool IsHeld(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

constexpr int kMoveTries = 20;
constexpr auto kMovePause = std::chrono::milliseconds(100);

}  // namespace

int WriteAll(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(Handle(file), bytes.data(), piece, &written, nullptr))
      return LastError();
    bytes.remove_prefix(written);
  }
  return 0;
}

int SyncFile(FileHandle file) {
  return FlushFileBuffers(Handle(file)) ? 0 : LastError();
}

int CloseFile(FileHandle file) {
  return CloseHandle(Handle(file)) ? 0 : LastError();
}

NewFile CreateNewFile(const std::filesystem::path& path) {
  // No security attributes: the handle is not inherited. Shared as a POSIX
  // file is, so that a library may write the file through its name meanwhile.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE)
    return {FromHandle(file), 0, false};
  const DWORD error = GetLastError();
  return {kNoFile, static_cast<int>(error),
          error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS};
}

int MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 0;
    const DWORD error = GetLastError();
    if (!IsHeld(error) || attempt == kMoveTries)
      return static_cast<int>(error);
    std::this_thread::sleep_for(kMovePause);
  }
}

void RemoveFile(const std::filesystem::path& path) {
  DeleteFileW(path.c_str());
}

int SyncFolderOf(const std::filesystem::path&) {
  return 0;
}

DumpFile OpenDumpFile(const std::filesystem::path& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, never what it points to.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {kNoFile, LastError(), false};
  DumpFile refused{kNoFile, 0, false};
  BY_HANDLE_FILE_INFORMATION information{};
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if (GetFileType(file) != FILE_TYPE_DISK)
    refused.NotARegularFile = true;
  else if (!GetFileInformationByHandle(file, &information))
    refused.Error = LastError();
  else if ((information.dwFileAttributes & kNotPlain) != 0)
    refused.NotARegularFile = true;
  // Only a plain file is cut to nothing.
  else if (!SetEndOfFile(file))
    refused.Error = LastError();
  else
    return {FromHandle(file), 0, false};
  CloseHandle(file);
  return refused;
}

int WriteAccessError(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return LastError();
  // A read-only file refuses writing; on a folder the flag means nothing.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return ERROR_ACCESS_DENIED;
  return 0;
}

}  // namespace velkor
