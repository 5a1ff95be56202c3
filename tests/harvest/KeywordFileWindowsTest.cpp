#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harvest/KeywordFile.h"
#include "platform/FileFailure.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

TEST(KeywordFileWindows, RefusesAnythingButAPlainFileOfAtMost16MiBInWindowsWords) {
  const test::TempDir dir;
  const std::filesystem::path folder = dir / "folder.txt";
  std::filesystem::create_directory(folder);
  const std::filesystem::path large = dir / "large.txt";
  std::ofstream(large, std::ios::binary) << std::string(kMaxKeywordFileBytes + 1, 'k');
  const struct {
    std::filesystem::path path;
    std::u16string reason;
  } cases[] = {
      {dir / "missing.txt", SystemErrorText(ERROR_FILE_NOT_FOUND)},
      {folder, SystemErrorText(ErrorNumberOf(KnownError::IsAFolder))},
      {"NUL", u"Not a regular file"},
      {large, SystemErrorText(ErrorNumberOf(KnownError::TooLarge))},
  };
  for (const auto& c : cases) {
    try {
      KeywordFile file(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(failure.Message(),
                u"Cannot open file \"" + FromUtf8(c.path.string()) + u"\". " + c.reason);
    }
  }
}

}  // namespace
}  // namespace velkor
