/*
 * Runs the built program as a separate process, without a screen, and judges it by its exit status
 * and its output. A good start prints the window's title and then the title of the boxes, and
 * quits at once because of --quit-after-start. Bad options and malformed cookie files must end the
 * program before it prints a window title.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ShellCommand.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

namespace fs = std::filesystem;

// The program's path is quoted for the shell and must itself hold no single quote. The arguments
// go in unquoted, so callers can add redirections such as 2>&1 but must quote their own paths.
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
  // A relative link target is resolved from the folder that holds the link, so the path is
  // computed from bin and not from the current directory.
  fs::create_symlink(fs::relative(program, folder / "bin"), folder / "bin" / "velkor");

  for (const fs::path& start : {program, folder / "bin" / "velkor"}) {
    const ShellCommandResult run = RunProgram(start, "--quit-after-start");
    EXPECT_EQ(run.Status, 0) << start;
    EXPECT_EQ(run.Output, "Velkor-淘宝信息采集\nProject1\n") << start;
  }
}

TEST(ProgramStart, AnUnknownOptionFailsWithoutAWindow) {
  // The error text is discarded here, so the empty output below speaks for standard output alone.
  const ShellCommandResult run =
      RunProgram(VELKOR_PROGRAM, "--no-such-option --quit-after-start 2>/dev/null");
  EXPECT_NE(run.Status, 0);
  EXPECT_EQ(run.Output, "");
}

TEST(ProgramStart, ACookieFileIsReadBeforeTheWindowAndAMalformedOneKeepsItShut) {
  const TempDir folder;
  const fs::path good = folder / "good.txt";
  const fs::path bad = folder / "bad.txt";
  std::ofstream(good, std::ios::binary) << "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\ts3cr3t\n";
  std::ofstream(bad, std::ios::binary) << "# cookies\n127.0.0.1\tMAYBE\t/\tFALSE\t0\tsid\ts3cr3t\n";

  const ShellCommandResult started =
      RunProgram(VELKOR_PROGRAM, "--cookies '" + good.string() + "' --quit-after-start");
  EXPECT_EQ(started.Status, 0);
  EXPECT_EQ(started.Output, "Velkor-淘宝信息采集\nProject1\n");

  const ShellCommandResult refused =
      RunProgram(VELKOR_PROGRAM, "--cookies '" + bad.string() + "' --quit-after-start 2>&1");
  // Status is in the form that wait returns, so the exit code may be read from it only once a
  // normal exit is established.
  ASSERT_TRUE(WIFEXITED(refused.Status));
  EXPECT_EQ(WEXITSTATUS(refused.Status), 2);
  EXPECT_NE(refused.Output.find("Project1: The cookie file \"" + bad.string() +
                                "\" is malformed: line 2: the include-subdomains flag is "
                                "neither TRUE nor FALSE.\n"),
            std::string::npos)
      << refused.Output;
  EXPECT_EQ(refused.Output.find("Velkor-"), std::string::npos) << "no window";
  // The message names the file, the line and the flag but must not reveal the cookie's value.
  // Standard error is merged into the output, so this covers the message too.
  EXPECT_EQ(refused.Output.find("s3cr3t"), std::string::npos);
}

}  // namespace
}  // namespace velkor::test
