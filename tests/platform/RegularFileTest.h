#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/RegularFile.h"
#include "support/TempDir.h"

namespace velkor {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& path, const std::string& bytes,
                       std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(path, std::ios::binary | std::ios::out | mode) << bytes;
}

// The refusal of reading the whole file, or nothing when it was read.
inline std::optional<RegularFileRefused> Refusal(const fs::path& path, std::uint64_t maxBytes) {
  try {
    ReadRegularFile(path, maxBytes);
  } catch (const RegularFileRefused& refused) {
    return refused;
  }
  return std::nullopt;
}

class RegularFileTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

}  // namespace velkor
