/*
 * Checks which paths ReadCookieFile turns away on Windows, and the exact text it gives: one fixed
 * sentence for a folder or a device, the system's own error text for a missing file. Refusal turns
 * the thrown Failure into its message.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "net/CookieFile.h"
#include "platform/Failure.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

std::u16string Refusal(const std::filesystem::path& path) {
  try {
    ReadCookieFile(path);
  } catch (const Failure& failure) {
    return failure.Message();
  }
  // Matches no expected message, so a read that succeeds fails the comparison.
  return u"(read)";
}

TEST(CookieFileWindows, RefusesAFolderOrADeviceAndSaysWhyAMissingFileIsNotRead) {
  const test::TempDir folder;
  for (const std::filesystem::path& path : {folder.Path(), std::filesystem::path("NUL")}) {
    EXPECT_EQ(Refusal(path), u"Cannot read the cookie file \"" + FromUtf8(path.string()) +
                                 u"\". It is not a regular file.");
  }
  const std::filesystem::path missing = folder / "missing.txt";
  EXPECT_EQ(Refusal(missing), u"Cannot read the cookie file \"" + FromUtf8(missing.string()) +
                                  u"\". " + SystemErrorText(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace velkor
