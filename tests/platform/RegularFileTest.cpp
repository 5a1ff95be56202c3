#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/RegularFile.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes,
                std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(path, std::ios::binary | std::ios::out | mode) << bytes;
}

// The refusal of reading the whole file, or nothing when it was read.
std::optional<RegularFileRefused> Refusal(const fs::path& path, std::uint64_t maxBytes) {
  try {
    ReadRegularFile(path, maxBytes);
  } catch (const RegularFileRefused& refused) {
    return refused;
  }
  return std::nullopt;
}

class RegularFileTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(RegularFileTest, ReadsAPlainFileWholeUpToItsLimitThroughALink) {
  const std::string bytes = std::string(200'000, 'a') + std::string("\0\x1A\r\n", 4) + "end";
  WriteBytes(dir_ / "file", bytes);
  fs::create_symlink(dir_ / "file", dir_ / "link");
  EXPECT_EQ(ReadRegularFile(dir_ / "file", bytes.size()), bytes);
  EXPECT_EQ(ReadRegularFile(dir_ / "link", bytes.size()), bytes);
  WriteBytes(dir_ / "empty", "");
  EXPECT_EQ(ReadRegularFile(dir_ / "empty", 0), "");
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

TEST_F(RegularFileTest, RefusesAFileThatGrowsPastTheLimitWhileOpen) {
  WriteBytes(dir_ / "growing", "12345");
  RegularFile file(dir_ / "growing", 8);
  WriteBytes(dir_ / "growing", "6789", std::ios::app);
  char buffer[64];
  try {
    while (file.Read(buffer, sizeof buffer) != 0) {
    }
    ADD_FAILURE() << "read past the limit";
  } catch (const RegularFileRefused& refused) {
    EXPECT_EQ(refused.Problem(), ReadProblem::TooLarge);
  }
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
