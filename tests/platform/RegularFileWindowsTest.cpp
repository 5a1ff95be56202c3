#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "RegularFileTest.h"
#include "platform/SystemError.h"

namespace velkor {
namespace {

TEST_F(RegularFileTest, RefusesWhatIsNotAPlainFileOfAtMostTheLimitWithTheSystemsNumber) {
  fs::create_directory(dir_ / "folder");
  WriteBytes(dir_ / "eleven", "eleven byte");
  const struct {
    fs::path path;
    ReadProblem problem;
    int error;
  } cases[] = {
      {dir_ / "missing", ReadProblem::CannotOpen, ERROR_FILE_NOT_FOUND},
      {dir_ / "folder", ReadProblem::IsAFolder, ErrorNumberOf(KnownError::IsAFolder)},
      {"NUL", ReadProblem::NotARegularFile, 0},
      {dir_ / "eleven", ReadProblem::TooLarge, ErrorNumberOf(KnownError::TooLarge)},
  };
  for (const auto& c : cases) {
    const std::optional<RegularFileRefused> refused = Refusal(c.path, 10);
    ASSERT_TRUE(refused) << c.path;
    EXPECT_EQ(refused->Problem(), c.problem) << c.path;
    EXPECT_EQ(refused->Error(), c.error) << c.path;
  }
  EXPECT_EQ(ReadRegularFile(dir_ / "eleven", 11), "eleven byte");
}

TEST(SystemErrorText, IsWindowsOwnTextWithoutItsFullStopOrANumberWhereItHasNone) {
  EXPECT_EQ(SystemErrorText(ERROR_ACCESS_DENIED).back() != u'.', true);
  EXPECT_FALSE(SystemErrorText(ERROR_FILE_NOT_FOUND).empty());
  EXPECT_EQ(SystemErrorText(0x2FFFFFFF), u"Error 805306367");
}

}  // namespace
}  // namespace velkor
