#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "support/FolderNames.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

using test::Names;
using test::ReadFileBytes;
using test::WriteFileBytes;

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
}

// Only the last step fails: the rows written are not lost with it.
TEST(ReplaceFile, AFinishedFileThatCannotTakeTheTargetsPlaceIsKeptAndNamed) {
  test::TempDir folder;
  fs::create_directory(folder / "taken.csv");
  fs::path temporary;
  try {
    ReplaceFile(folder / "taken.csv", [&](int file, const fs::path& path) {
      temporary = path;
      ASSERT_EQ(WriteAll(file, "every row"), 0);
    });
    ADD_FAILURE() << "written";
  } catch (const FileFailure& failure) {
    const fs::path kept = folder / temporary.filename().string().substr(1);
    EXPECT_EQ(ToUtf8(failure.Message()), "Cannot write file \"" + (folder / "taken.csv").string() +
                                             "\". Is a directory. The finished file is kept as \"" +
                                             kept.string() + "\".");
    EXPECT_EQ(ReadFileBytes(kept), "every row");
  }
  EXPECT_EQ(Names(folder.Path()),
            (std::set<std::string>{"taken.csv", temporary.filename().string().substr(1)}));
  EXPECT_TRUE(fs::is_empty(folder / "taken.csv"));
  ReplaceWith(folder / "rows.csv", "x");
  EXPECT_EQ(Names(folder.Path()).size(), 3u) << "a kept file is no leftover";
}

// A process killed half-way leaves its dot-name; the next write to the same
// target removes it once its process is gone, and nothing else.
TEST(ReplaceFile, RemovesTheLeftoversOfEndedProcessesForTheSameTarget) {
  test::TempDir folder;
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string ended = std::to_string(child);
  const std::string running = std::to_string(getpid());
  const std::set<std::string> kept = {
      "rows.csv",
      ".rows.csv." + running + ".abcdefghij",
      ".rows.csv." + ended + ".abcdefgh",
      ".rows.csv." + ended + ".abcdefghij.x",
      ".other.csv." + ended + ".abcdefghij",
      "rows.csv." + ended + ".abcdefghij",
  };
  for (const std::string& name : kept)
    WriteFileBytes(folder / name, "half");
  WriteFileBytes(folder / (".rows.csv." + ended + ".abcdefghij"), "half");
  WriteFileBytes(folder / (".rows.csv." + ended + ".0123456789"), "half");
  ReplaceWith(folder / "rows.csv", "new");
  EXPECT_EQ(Names(folder.Path()), kept);
  EXPECT_EQ(ReadFileBytes(folder / "rows.csv"), "new");
}

}  // namespace
}  // namespace velkor
