#include <gtest/gtest.h>
#include <windows.h>
// windows.h names its own ReplaceFile(A/W) so.
#undef ReplaceFile

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "output/ReplaceFile.h"
#include "platform/FileFailure.h"
#include "platform/Files.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

using test::ReadFileBytes;
using test::WriteFileBytes;

void ReplaceWith(const fs::path& path, const std::string& bytes) {
  ReplaceFile(path, [&](FileHandle file, const fs::path&) { ASSERT_EQ(WriteAll(file, bytes), 0); });
}

// The file open as a spreadsheet program holds it: others may read it, but
// neither write, rename nor delete it.
HANDLE Hold(const fs::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ReplaceFileWindows, WaitsForATargetThatAnotherProgramHoldsForAMoment) {
  test::TempDir folder;
  const fs::path target = folder / "rows.csv";
  WriteFileBytes(target, "old");
  const HANDLE held = Hold(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CloseHandle(held);
  });
  ReplaceWith(target, "new");
  release.join();
  EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST(ReplaceFileWindows, ATargetHeldForGoodFailsNamingItAndLeavesItAndNoNewFile) {
  test::TempDir folder;
  const fs::path target = folder / "rows.csv";
  WriteFileBytes(target, "old");
  const HANDLE held = Hold(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    ReplaceWith(target, "new");
    ADD_FAILURE() << "replaced";
  } catch (const FileFailure& failure) {
    EXPECT_TRUE(failure.Message().starts_with(u"Cannot write file \"" + FromUtf8(target.string()) +
                                              u"\". "))
        << ToUtf8(failure.Message());
  }
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileWindows, ATargetThatCannotBeReplacedNamesItsPathAndWindowsReason) {
  test::TempDir folder;
  const fs::path path = folder / "missing" / "rows.csv";
  try {
    ReplaceWith(path, "x");
    ADD_FAILURE() << "written";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.Message(), u"Cannot write file \"" + FromUtf8(path.string()) + u"\". " +
                                     SystemErrorText(ERROR_PATH_NOT_FOUND));
  }
}

}  // namespace
}  // namespace velkor
