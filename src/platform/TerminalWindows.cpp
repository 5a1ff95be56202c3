/*
 * Sends text to the standard streams by one of two routes: a console gets UTF-16 through
 * WriteConsoleW, and anything else gets the bytes unchanged through WriteAll. ConsoleMode makes
 * that choice for writing, and IsTerminal builds on it too. The arguments are taken from the
 * process's own command line, not from argv.
 */
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

#include <algorithm>

#include "platform/Files.h"
#include "platform/Terminal.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

HANDLE StandardHandle(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// The NUL device is a character device too, but GetConsoleMode fails for it. `mode` is meaningful
// only when this returns true.
bool ConsoleMode(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// Shown as UTF-16, whatever the console's code page.
int WriteConsoleText(HANDLE console, std::string_view utf8) {
  std::u16string text = FromUtf8(utf8);
  std::u16string_view rest = text;
  while (!rest.empty()) {
    DWORD written = 0;
    // Counted in UTF-16 units: 40000 units go out as 16384, 16384 and 7232 if each call writes its
    // whole piece.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16 * 1024));
    // A call that writes nothing must end the loop, since `rest` would never shrink.
    if (!WriteConsoleW(console, rest.data(), piece, &written, nullptr) || written == 0)
      return static_cast<int>(GetLastError());
    rest.remove_prefix(written);
  }
  return 0;
}

int WriteStandard(StandardStream stream, std::string_view utf8) {
  const HANDLE handle = StandardHandle(stream);
  DWORD mode = 0;
  if (ConsoleMode(handle, mode))
    return WriteConsoleText(handle, utf8);
  return WriteAll(reinterpret_cast<FileHandle>(handle), utf8);
}

}  // namespace

// A console counts as a terminal only where its virtual-terminal mode is on, so
// that the progress line's control sequences work; elsewhere plain lines.
bool IsTerminal(StandardStream stream) {
  const HANDLE handle = StandardHandle(stream);
  DWORD mode = 0;
  if (!ConsoleMode(handle, mode))
    return false;
  // Asking may change the console: the mode is switched on if it was off, and stays on. A console
  // that refuses it gives false.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void WriteStandardError(std::string_view utf8) {
  WriteStandard(StandardStream::Error, utf8);
}

int WriteStandardOutput(std::string_view utf8) {
  return WriteStandard(StandardStream::Output, utf8);
}

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> utf8;
  // Starts at 1 to leave out the program's name.
  for (int i = 1; i < count; ++i)
    utf8.push_back(ToUtf8(reinterpret_cast<const char16_t*>(arguments[i])));
  // The pointers and their strings share one block, so a single call frees them all.
  LocalFree(arguments);
  return utf8;
}

}  // namespace velkor
