#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "output/ReplaceFile.h"
#include "platform/FileFailure.h"
#include "platform/Files.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

using test::ReadFileBytes;
using test::WriteFileBytes;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

void ReplaceWith(const fs::path& path, const std::string& bytes) {
  ReplaceFile(path, [&](FileHandle file, const fs::path&) { ASSERT_EQ(WriteAll(file, bytes), 0); });
}

TEST(ReplaceFile, GivesTheModeOfAnOrdinaryCreate) {
  test::TempDir folder;
  for (const mode_t mask : {022, 077, 002, 0}) {
    const mode_t before = umask(mask);
    ReplaceWith(folder / "rows.csv", "x");
    umask(before);
    struct stat status {};
    ASSERT_EQ(stat((folder / "rows.csv").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

TEST(ReplaceFile, ReplacesASymbolicLinkAndLeavesItsTargetAlone) {
  test::TempDir folder;
  WriteFileBytes(folder / "someone else's", "theirs");
  fs::create_symlink(folder / "someone else's", folder / "rows.csv");
  ReplaceWith(folder / "rows.csv", "ours");
  EXPECT_FALSE(fs::is_symlink(folder / "rows.csv"));
  EXPECT_EQ(ReadFileBytes(folder / "rows.csv"), "ours");
  EXPECT_EQ(ReadFileBytes(folder / "someone else's"), "theirs");
}

TEST(ReplaceFile, ATargetThatCannotBeReplacedNamesItsPathAndTheReason) {
  test::TempDir folder;
  fs::create_directory(folder / "taken.csv");
  WriteFileBytes(folder / "plain", "kept");
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {folder / "missing" / "rows.csv", "No such file or directory"},
      {folder / "plain" / "rows.csv", "Not a directory"},
      {folder / "taken.csv", "Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      ReplaceWith(c.path, "x");
      ADD_FAILURE() << c.path << " written";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(ToUtf8(failure.Message()),
                "Cannot write file \"" + c.path.string() + "\". " + c.reason);
    }
  }
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"plain", "taken.csv"}));
  EXPECT_TRUE(fs::is_empty(folder / "taken.csv"));
}

}  // namespace
}  // namespace velkor
