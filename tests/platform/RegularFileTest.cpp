#include "RegularFileTest.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor {
namespace {

TEST_F(RegularFileTest, ReadsAPlainFileWholeUpToItsLimit) {
  const std::string bytes = std::string(200'000, 'a') + std::string("\0\x1A\r\n", 4) + "end";
  WriteBytes(dir_ / "file", bytes);
  EXPECT_EQ(ReadRegularFile(dir_ / "file", bytes.size()), bytes);
  WriteBytes(dir_ / "empty", "");
  EXPECT_EQ(ReadRegularFile(dir_ / "empty", 0), "");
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

}  // namespace
}  // namespace velkor
