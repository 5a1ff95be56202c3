#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/FileFailure.h"
#include "platform/PathText.h"
#include "platform/RegularFile.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

TEST(PathText, CarriesAChineseFolderNameBothWaysUnchanged) {
  const std::string utf8 = "/home/李伟/店铺 2024/rows.csv";
  const std::u16string utf16 = u"/home/李伟/店铺 2024/rows.csv";
  EXPECT_EQ(Utf8Of(PathFromUtf8(utf8)), utf8);
  EXPECT_EQ(Utf16Of(PathFromUtf8(utf8)), utf16);
  EXPECT_EQ(Utf8Of(PathFromUtf16(utf16)), utf8);
  EXPECT_EQ(Utf16Of(PathFromUtf16(utf16)), utf16);
  EXPECT_EQ(Utf16Of(PathFromUtf16(utf16).parent_path().filename()), u"店铺 2024");
  EXPECT_EQ(Utf8Of(PathFromUtf16(utf16).filename()), "rows.csv");
}

TEST(PathText, OpensAndNamesAFileInAChineseFolder) {
  test::TempDir dir;
  const fs::path folder = dir / PathFromUtf16(u"店铺");
  fs::create_directory(folder);
  const fs::path file = folder / PathFromUtf16(u"关键词.txt");
  std::ofstream(file, std::ios::binary) << "女装";
  EXPECT_EQ(ReadRegularFile(PathFromUtf8(Utf8Of(file)), 100), "女装");
  const std::u16string separator(1, static_cast<char16_t>(fs::path::preferred_separator));
  EXPECT_EQ(FileFailureOf("Cannot open file", file, u"reason").Message(),
            u"Cannot open file \"" + Utf16Of(dir.Path()) + separator + u"店铺" + separator +
                u"关键词.txt\". reason");
}

}  // namespace
}  // namespace velkor
