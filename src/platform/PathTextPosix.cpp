/*
 * Passes paths through as the bytes POSIX keeps; only the two UTF-16 functions convert, by way of
 * UTF-8, so the other three leave every name unchanged.
 */
#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor {

std::string Utf8Of(const std::filesystem::path& path) {
  return path.native();
}

std::u16string Utf16Of(const std::filesystem::path& path) {
  return FromUtf8(path.native());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::filesystem::path PathFromUtf16(std::u16string_view text) {
  return std::filesystem::path(ToUtf8(text));
}

std::string NarrowPathOf(const std::filesystem::path& path) {
  return path.native();
}

}  // namespace velkor
