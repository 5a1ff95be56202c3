#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "output/ReplaceFile.h"
#include "platform/FileFailure.h"
#include "platform/Files.h"
#include "platform/ProcessIdentity.h"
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

TEST(ReplaceFile, FillsANewFileInTheTargetsFolderAndPutsItInPlace) {
  test::TempDir folder;
  const fs::path target = folder / "rows.csv";
  WriteFileBytes(target, "old and longer");
  fs::path seen;
  ReplaceFile(target, [&](FileHandle file, const fs::path& temporary) {
    seen = temporary;
    EXPECT_EQ(ReadFileBytes(target), "old and longer")
        << "the old file stays until the new is whole";
    EXPECT_EQ(WriteAll(file, "new"), 0);
  });
  EXPECT_EQ(seen.parent_path(), folder.Path());
  const std::string name = seen.filename().string();
  const std::string prefix = ".rows.csv." + std::to_string(ThisProcessId()) + ".";
  EXPECT_TRUE(name.starts_with(prefix) && name.size() > prefix.size() &&
              std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      << name;
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"rows.csv"});
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNoNewOne) {
  test::TempDir folder;
  WriteFileBytes(folder / "rows.csv", "old");
  EXPECT_THROW(ReplaceFile(folder / "rows.csv",
                           [](FileHandle file, const fs::path&) {
                             WriteAll(file, "half");
                             throw std::runtime_error("the writer gave up");
                           }),
               std::runtime_error);
  EXPECT_EQ(ReadFileBytes(folder / "rows.csv"), "old");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"rows.csv"});
}

}  // namespace
}  // namespace velkor
