#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor {

std::string Utf8Of(const std::filesystem::path& path) {
  return ToUtf8(Utf16Of(path));
}

std::u16string Utf16Of(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return std::u16string(wide.begin(), wide.end());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return PathFromUtf16(FromUtf8(text));
}

std::filesystem::path PathFromUtf16(std::u16string_view text) {
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

namespace {

struct AnsiText {
  std::string Bytes;
  bool Whole = true;  // every character fits the code page
};

// Without best fit, a character that does not fit becomes "?", which no file
// name holds: a lossy name opens no other file.
AnsiText InAnsiCodePage(const std::wstring& text) {
  AnsiText ansi;
  if (text.empty())
    return ansi;
  BOOL lost = FALSE;
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr,
                                       0, nullptr, nullptr);
  ansi.Bytes.resize(static_cast<std::size_t>(std::max(size, 0)));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, ansi.Bytes.data(), size,
                      nullptr, &lost);
  ansi.Whole = size > 0 && !lost;
  return ansi;
}

std::wstring ShortPathOf(const std::filesystem::path& path) {
  std::wstring shortPath(MAX_PATH, L'\0');
  DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
  if (length > MAX_PATH) {
    shortPath.resize(length);
    length = GetShortPathNameW(path.c_str(), shortPath.data(), length);
  }
  shortPath.resize(length);
  return shortPath;
}

}  // namespace

std::string NarrowPathOf(const std::filesystem::path& path) {
  AnsiText whole = InAnsiCodePage(path.native());
  if (whole.Whole)
    return std::move(whole.Bytes);
  // A volume that makes no short names leaves the lossy name.
  AnsiText shortened = InAnsiCodePage(ShortPathOf(path));
  return shortened.Whole ? std::move(shortened.Bytes) : std::move(whole.Bytes);
}

}  // namespace velkor
