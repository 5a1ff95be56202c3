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

}  // namespace velkor
