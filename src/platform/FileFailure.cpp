#include "platform/FileFailure.h"

#include <string>
#include <system_error>

#include "platform/AnsiCodePage.h"
#include "platform/Utf.h"

namespace velkor {

FileFailure FileFailureOf(std::string_view what, const std::filesystem::path& path,
                          std::u16string_view reason) {
  // File names are UTF-8 bytes.
  std::u16string message = FromUtf8(std::string(what) + " \"" + path.string() + "\". ");
  message += reason;
  return FileFailure(std::move(message));
}

FileFailure FileFailureOf(std::string_view what, const std::filesystem::path& path, int error) {
  // The system words its reasons in the locale's character set.
  return FileFailureOf(what, path,
                       AnsiCodePage::System().Decode(std::system_category().message(error)));
}

}  // namespace velkor
