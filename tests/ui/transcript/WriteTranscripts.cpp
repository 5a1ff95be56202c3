// Writes each harvest's transcript (window-harvest-NAME.txt) into the folder
// that VELKOR_TRANSCRIPTS names; tools/window-harvest-golden runs
// it in the build that the golden files come from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HarvestTranscript.h"

namespace velkor::test {
namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  EXPECT_TRUE(out) << "cannot write " << path;
}

TEST(WriteTranscripts, IntoTheFolderNamed) {
  const char* folder = std::getenv("VELKOR_TRANSCRIPTS");
  ASSERT_NE(folder, nullptr) << "VELKOR_TRANSCRIPTS names no folder";
  for (const std::string& scenario : TranscriptScenarios())
    Write(std::filesystem::path(folder) / ("window-harvest-" + scenario + ".txt"),
          RecordHarvest(scenario));
}

}  // namespace
}  // namespace velkor::test
