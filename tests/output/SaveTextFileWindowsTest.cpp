#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "output/SaveTextFile.h"
#include "platform/FileFailure.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

std::u16string FailureOf(const fs::path& path) {
  try {
    SaveTextFile(u"a", FromUtf8(path.string()));
  } catch (const FileFailure& failure) {
    return failure.Message();
  }
  return u"";
}

// The page dump opens with FILE_FLAG_OPEN_REPARSE_POINT and takes nothing but
// a plain disk file.
TEST(SaveTextFileWindows, WritesIntoNothingButAPlainDiskFile) {
  test::TempDir folder;
  fs::create_directory(folder / "folder.html");
  const struct {
    fs::path path;
    std::u16string reason;
  } cases[] = {
      {folder / "folder.html", SystemErrorText(ERROR_ACCESS_DENIED)},
      {"NUL", u"Not a regular file"},
      {folder / "missing" / "page.html", SystemErrorText(ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& c : cases) {
    // A device is named as Windows names it in full: \\.\NUL.
    EXPECT_EQ(FailureOf(c.path), u"Cannot create file \"" +
                                     FromUtf8(fs::absolute(c.path).string()) + u"\". " + c.reason);
  }
  EXPECT_TRUE(fs::is_empty(folder / "folder.html"));
  EXPECT_EQ(FailureOf(folder / "page.html"), u"");
}

}  // namespace
}  // namespace velkor
