#pragma once

// The keyword-file writer and reader both KeywordFile test files build their cases on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harvest/KeywordFile.h"
#include "support/TempDir.h"

namespace velkor::test {

class KeywordFileFixture : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& bytes, const std::string& name = "keys.txt") {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::vector<std::string> Lines(const std::filesystem::path& path) {
    KeywordFile file(path);
    std::vector<std::string> lines;
    for (std::string line; file.ReadLine(line);)
      lines.push_back(line);
    return lines;
  }

  TempDir dir_;
};

}  // namespace velkor::test
