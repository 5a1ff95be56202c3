#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ShellCommand.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

namespace fs = std::filesystem;

ShellCommandResult RunProgram(const fs::path& program, const std::string& arguments) {
  return RunShellCommand(std::string("QT_QPA_PLATFORM=offscreen '")
                             .append(program.string())
                             .append("' ")
                             .append(arguments));
}

// The boxes take their title from the program's file name, and an installation
// starts the program through a link of another name on the PATH.
TEST(ProgramStart, ShowsTheWindowAndTitlesTheBoxesProject1UnderAnyLinkName) {
  const TempDir folder;
  const fs::path program = VELKOR_PROGRAM;
  fs::create_directory(folder / "bin");
  fs::create_symlink(fs::relative(program, folder / "bin"), folder / "bin" / "velkor");

  for (const fs::path& start : {program, folder / "bin" / "velkor"}) {
    const ShellCommandResult run = RunProgram(start, "--quit-after-start");
    EXPECT_EQ(run.Status, 0) << start;
    EXPECT_EQ(run.Output, "Velkor-淘宝信息采集\nProject1\n") << start;
  }
}

TEST(ProgramStart, AnUnknownOptionFailsWithoutAWindow) {
  const ShellCommandResult run =
      RunProgram(VELKOR_PROGRAM, "--no-such-option --quit-after-start 2>/dev/null");
  EXPECT_NE(run.Status, 0);
  EXPECT_EQ(run.Output, "");
}

}  // namespace
}  // namespace velkor::test
