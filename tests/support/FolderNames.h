#pragma once

// The names in a folder, which tests compare before and after a write to see
// that it left no file behind.

#include <filesystem>
#include <set>
#include <string>

namespace velkor::test {

inline std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace velkor::test
