#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "RegularFileTest.h"
#include "platform/SystemError.h"

namespace velkor {
namespace {

TEST_F(RegularFileTest, ReadsAPlainFileThroughALink) {
  WriteBytes(dir_ / "file", "through");
  fs::create_symlink(dir_ / "file", dir_ / "link");
  EXPECT_EQ(ReadRegularFile(dir_ / "link", 7), "through");
}

TEST_F(RegularFileTest, RefusesWhatIsNotAPlainFileOfAtMostTheLimitWithTheSystemsReason) {
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  WriteBytes(dir_ / "eleven", "eleven byte");
  const int noSuchFile = ENOENT;
  const struct {
    fs::path path;
    ReadProblem problem;
    int error;
    std::u16string reason;
  } cases[] = {
      {dir_ / "missing", ReadProblem::CannotOpen, noSuchFile, u"No such file or directory"},
      {dir_ / "folder", ReadProblem::IsAFolder, ErrorNumberOf(KnownError::IsAFolder),
       u"Is a directory"},
      {dir_ / "fifo", ReadProblem::NotARegularFile, 0, u""},
      {dir_ / "zero", ReadProblem::NotARegularFile, 0, u""},
      {"/dev/null", ReadProblem::NotARegularFile, 0, u""},
      {dir_ / "eleven", ReadProblem::TooLarge, ErrorNumberOf(KnownError::TooLarge),
       u"File too large"},
  };
  for (const auto& c : cases) {
    const std::optional<RegularFileRefused> refused = Refusal(c.path, 10);
    ASSERT_TRUE(refused) << c.path;
    EXPECT_EQ(refused->Problem(), c.problem) << c.path;
    EXPECT_EQ(refused->Error(), c.error) << c.path;
    if (c.error != 0) {
      EXPECT_EQ(SystemErrorText(refused->Error()), c.reason) << c.path;
    }
  }
  EXPECT_EQ(ReadRegularFile(dir_ / "eleven", 11), "eleven byte");
}

TEST_F(RegularFileTest, AFailedReadSaysWhy) {
  // The process's own memory at address 0 opens as a plain file but cannot be read.
  fs::create_symlink("/proc/self/mem", dir_ / "memory");
  RegularFile file(dir_ / "memory", 1 << 20);
  char buffer[16];
  try {
    file.Read(buffer, sizeof buffer);
    ADD_FAILURE() << "read";
  } catch (const RegularFileRefused& refused) {
    EXPECT_EQ(refused.Problem(), ReadProblem::CannotRead);
    EXPECT_EQ(SystemErrorText(refused.Error()), u"Input/output error");
  }
}

}  // namespace
}  // namespace velkor
