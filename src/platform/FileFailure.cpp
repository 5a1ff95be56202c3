/*
 * Joins the action and the quoted path as UTF-8, converts that to UTF-16 and appends the reason;
 * the overload for an error number first words it with SystemErrorText.
 */
#include "platform/FileFailure.h"

#include <string>

#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"

namespace velkor {

FileFailure FileFailureOf(std::string_view what, const std::filesystem::path& path,
                          std::u16string_view reason) {
  std::u16string message = FromUtf8(std::string(what) + " \"" + Utf8Of(path) + "\". ");
  message += reason;
  return FileFailure(std::move(message));
}

FileFailure FileFailureOf(std::string_view what, const std::filesystem::path& path, int error) {
  return FileFailureOf(what, path, SystemErrorText(error));
}

}  // namespace velkor
