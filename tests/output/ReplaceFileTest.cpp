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
  EXPECT_TRUE(name.starts_with(".rows.csv.") && name.size() > 10 &&
              std::all_of(name.begin() + 10, name.end(), [](char c) { return std::isalnum(c); }))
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
