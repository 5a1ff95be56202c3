#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velkor {

// A path's text as the program shows it and hands it to libraries, and a path
// from such a text. POSIX keeps a path as bytes, taken here as UTF-8 and
// passed through unchanged either way; Windows keeps it as UTF-16
// (path.native()), converted exactly, so that a Chinese folder name survives
// whatever the ANSI code page.
std::string Utf8Of(const std::filesystem::path& path);
std::u16string Utf16Of(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view text);
std::filesystem::path PathFromUtf16(std::u16string_view text);

// An existing file's path as a library's 8-bit file calls (fopen) take it:
// the bytes themselves on POSIX; on Windows the ANSI code page's text, with
// the short (8.3) names of the parts that the code page cannot hold.
std::string NarrowPathOf(const std::filesystem::path& path);

}  // namespace velkor
