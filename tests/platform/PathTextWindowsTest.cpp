#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/PathText.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

std::string ReadWithFopen(const std::string& narrowPath) {
  std::FILE* file = std::fopen(narrowPath.c_str(), "rb");
  if (file == nullptr)
    return "(not opened)";
  char buffer[64];
  const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  return std::string(buffer, count);
}

// A library's fopen (libxlsxwriter's, in a mingw-w64 build) reaches a file
// whatever characters its folder's name has.
TEST(PathTextWindows, ANarrowPathOpensAFileInAFolderNamedInAnyScript) {
  const test::TempDir dir;
  for (const std::u16string name : {u"店铺 2024", u"ไทย", u"a"}) {
    const fs::path folder = dir / PathFromUtf16(name);
    fs::create_directory(folder);
    const fs::path file = folder / PathFromUtf16(u"行.csv");
    std::ofstream(file, std::ios::binary) << "rows";
    EXPECT_EQ(ReadWithFopen(NarrowPathOf(file)), "rows") << NarrowPathOf(file);
  }
}

TEST(PathTextWindows, ANameTheCodePageHoldsIsItsTextInIt) {
  const fs::path path = PathFromUtf16(u"C:\\店铺\\行.csv");
  EXPECT_EQ(NarrowPathOf(path), AnsiCodePage::System().Encode(Utf16Of(path)));
}

}  // namespace
}  // namespace velkor
