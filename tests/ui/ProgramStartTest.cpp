#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "TempDir.h"

namespace velkor::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  std::string output;
  int status = -1;
};

ProgramRun RunProgram(const fs::path& program, const std::string& arguments) {
  const std::string command = std::string("QT_QPA_PLATFORM=offscreen '")
                                  .append(program.string())
                                  .append("' ")
                                  .append(arguments);
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  std::array<char, 256> buffer;
  while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    run.output.append(buffer.data(), read);
  }
  run.status = pclose(pipe);
  return run;
}

// The boxes take their title from the program's file name, and an installation
// starts the program through a link of another name on the PATH.
TEST(ProgramStart, ShowsTheWindowAndTitlesTheBoxesProject1UnderAnyLinkName) {
  const TempDir folder;
  const fs::path program = VELKOR_PROGRAM;
  fs::create_directory(folder / "bin");
  fs::create_symlink(fs::relative(program, folder / "bin"), folder / "bin" / "velkor");

  for (const fs::path& start : {program, folder / "bin" / "velkor"}) {
    const ProgramRun run = RunProgram(start, "--quit-after-start");
    EXPECT_EQ(run.status, 0) << start;
    EXPECT_EQ(run.output, "Velkor-淘宝信息采集\nProject1\n") << start;
  }
}

TEST(ProgramStart, AnUnknownOptionFailsWithoutAWindow) {
  const ProgramRun run =
      RunProgram(VELKOR_PROGRAM, "--no-such-option --quit-after-start 2>/dev/null");
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace velkor::test
