#pragma once

// How the Linux tests that drive a Windows program under Wine name a file to it.

#include <algorithm>
#include <filesystem>
#include <string>

namespace velkor::test {

// A Unix path as a Windows program names it under Wine: drive Z: is "/".
inline std::string WindowsPath(const std::filesystem::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

}  // namespace velkor::test
