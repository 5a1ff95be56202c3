#pragma once

// The refusal reader both CookieFile test files check ReadCookieFile's refusals with.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "net/CookieFile.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor::test {

class CookieFileReadFixture : public testing::Test {
 protected:
  std::string Refusal(const std::filesystem::path& path) {
    try {
      ReadCookieFile(path);
    } catch (const Failure& failure) {
      return ToUtf8(failure.Message());
    }
    return "(read)";
  }
  TempDir folder_;
};

}  // namespace velkor::test
