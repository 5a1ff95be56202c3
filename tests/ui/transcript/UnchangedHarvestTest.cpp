// The window's harvest, event by event, against what the build named in each
// golden file's header did (tools/window-harvest-golden wrote them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "HarvestTranscript.h"
#include "support/ShellCommand.h"

namespace velkor::test {
namespace {

const std::filesystem::path kGolden = VELKOR_GOLDEN;
// Where a differing harvest leaves what it expected and what it got.
const std::filesystem::path kDiffering = VELKOR_DIFFERING;

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "no golden file " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The golden file without its header, the lines before the first that does
// not start with "#".
std::string WithoutHeader(const std::string& golden) {
  std::size_t at = 0;
  while (at < golden.size() && golden[at] == '#')
    at = golden.find('\n', at) + 1;
  return golden.substr(at);
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Equal, or a failure that shows the unified diff of the two.
void ExpectAsGolden(const std::string& actual, const std::string& expected,
                    const std::string& name) {
  if (actual == expected)
    return;
  std::filesystem::create_directories(kDiffering);
  const std::filesystem::path expectedFile = kDiffering / ("expected-" + name);
  const std::filesystem::path actualFile = kDiffering / ("actual-" + name);
  Write(expectedFile, expected);
  Write(actualFile, actual);
  const ShellCommandResult diff = RunShellCommand("diff -u -a '" + expectedFile.string() + "' '" +
                                                  actualFile.string() + "' | head -n 400");
  ADD_FAILURE() << name << " differs from the golden build's; both are in " << kDiffering << "\n"
                << diff.Output;
}

class UnchangedHarvestTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UnchangedHarvestTest, DoesWhatTheGoldenBuildDid) {
  const std::string name = "window-harvest-" + GetParam() + ".txt";
  ExpectAsGolden(RecordHarvest(GetParam()), WithoutHeader(FileBytes(kGolden / name)), name);
}

INSTANTIATE_TEST_SUITE_P(Harvests, UnchangedHarvestTest, ::testing::ValuesIn(TranscriptScenarios()),
                         [](const auto& harvest) { return harvest.param; });

}  // namespace
}  // namespace velkor::test
