#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessIdentity.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFileWindows, ANewPrivateFileIsTheUsersOwnAndMadeOnlyWhereNoneIs) {
  const test::TempDir folder;
  const fs::path path = folder / "h.journal";
  EXPECT_FALSE(CreatePrivateFile(path));
  EXPECT_TRUE(OwnFile(path));
  EXPECT_EQ(ForeignFileProblem(path), std::nullopt);
  EXPECT_EQ(ReplacementProblem(path), std::nullopt);
  EXPECT_EQ(CreatePrivateFile(path).value(), ERROR_FILE_EXISTS);
  EXPECT_TRUE(FolderWritable(folder.Path()));
  EXPECT_EQ(ForeignFileProblem(folder / "missing"), std::nullopt);
}

// Wine keeps no access list that a program sets, nor another owner, so a file
// that other users may write or that another user made is not shown here.
TEST(PrivateFileWindows, RefusesAFolder) {
  const test::TempDir folder;
  EXPECT_EQ(ForeignFileProblem(folder.Path()), "not a regular file");
  EXPECT_FALSE(OwnFile(folder.Path()));
}

TEST(FilesWindows, AMoveToAFreeNameNeverReplacesAFile) {
  const test::TempDir folder;
  std::ofstream(folder / "from") << "new";
  std::ofstream(folder / "taken") << "old";
  EXPECT_EQ(MoveToFreeName(folder / "from", folder / "taken"), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(MoveToFreeName(folder / "from", folder / "free"), 0);
  EXPECT_TRUE(fs::exists(folder / "free"));
  EXPECT_FALSE(fs::exists(folder / "from"));
}

TEST(ProcessIdentityWindows, KnowsWhichProcessesRun) {
  EXPECT_TRUE(ProcessExists(ThisProcessId()));
  EXPECT_EQ(ThisProcessId(), static_cast<long>(GetCurrentProcessId()));
  // Windows numbers processes by fours: 2 is never one.
  EXPECT_FALSE(ProcessExists(2));
}

}  // namespace
}  // namespace velkor
