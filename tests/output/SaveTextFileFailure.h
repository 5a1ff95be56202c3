#pragma once

// How both SaveTextFile test files name a path and catch the failure a save raises.

#include <filesystem>
#include <string>
#include <string_view>

#include "output/SaveTextFile.h"
#include "platform/FileFailure.h"
#include "platform/PathText.h"

namespace velkor::test {

inline std::u16string PathText(const std::filesystem::path& path) {
  return Utf16Of(path);
}

// The message of the failure SaveTextFile raises, or "" when it raises none.
inline std::u16string FailureOf(std::u16string_view text, const std::filesystem::path& path) {
  try {
    SaveTextFile(text, PathText(path));
  } catch (const FileFailure& failure) {
    return failure.Message();
  }
  return u"";
}

}  // namespace velkor::test
