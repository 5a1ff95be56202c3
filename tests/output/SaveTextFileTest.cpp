#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "output/SaveTextFile.h"
#include "output/SaveTextFileFailure.h"
#include "platform/FileFailure.h"
#include "platform/PathText.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

using test::FailureOf;
using test::PathText;
using test::ReadFileBytes;
using test::WriteFileBytes;

TEST(SaveTextFile, WritesLittleEndianUnitsAfterAByteOrderMark) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"", "\xFF\xFE"},
      {u"a", std::string("\xFF\xFE"
                         "a\0\r\0\n\0",
                         8)},
      {u"\r\n", std::string("\xFF\xFE\r\0\n\0", 6)},
      {u"店\U0001F600", std::string("\xFF\xFE\x97\x5E\x3D\xD8\x00\xDE\r\0\n\0", 12)},
      {std::u16string(1, u'\xDC00'), std::string("\xFF\xFE\x00\xDC\r\0\n\0", 8)},
  };
  test::TempDir folder;
  for (const Case& c : cases) {
    SaveTextFile(c.text, PathText(folder / "page.html"));
    EXPECT_EQ(ReadFileBytes(folder / "page.html"), c.bytes) << "case " << &c - cases;
  }
}

TEST(SaveTextFile, EndsEveryLineWithCrLfAndStopsAtTheFirstNul) {
  struct Case {
    std::u16string text;
    std::u16string written;  // what follows the byte-order mark
  };
  // Pages longer than the pieces the file goes out in, in lines and in one line.
  const std::u16string line(999, u'页');
  std::u16string manyLines;
  std::u16string manyLinesWritten;
  for (int i = 0; i < 3000; ++i) {
    manyLines += line + u"\n";
    manyLinesWritten += line + u"\r\n";
  }
  const std::u16string oneLine(1500000, u'长');
  const Case cases[] = {
      {manyLines, manyLinesWritten},
      {oneLine + u"\r" + line, oneLine + u"\r\n" + line + u"\r\n"},
      {u"a\r\nb", u"a\r\nb\r\n"},
      {u"a\r\nb\r\n", u"a\r\nb\r\n"},
      {u"a\nb", u"a\r\nb\r\n"},
      {u"a\rb", u"a\r\nb\r\n"},
      {u"a\n\rb", u"a\r\n\r\nb\r\n"},
      {u"\r\r\n\n", u"\r\n\r\n\r\n"},
      {u"\n", u"\r\n"},
      {std::u16string(u"a\r\nb\0c\nd", 8), u"a\r\nb\r\n"},
      {std::u16string(u"a\n\0b", 4), u"a\r\n"},
      {std::u16string(u"\0a", 2), u""},
  };
  test::TempDir folder;
  for (const Case& c : cases) {
    SaveTextFile(c.text, PathText(folder / "page.html"));
    std::string expected("\xFF\xFE");
    for (const char16_t unit : c.written) {
      expected += static_cast<char>(unit & 0xFF);
      expected += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(ReadFileBytes(folder / "page.html"), expected) << "case " << &c - cases;
  }
}

TEST(SaveTextFile, ReplacesALongerFileAndNamesFilesInUtf8) {
  test::TempDir folder;
  const fs::path dump = folder / PathFromUtf16(u"店铺.html");
  SaveTextFile(std::u16string(10000, u'x'), PathText(dump));
  SaveTextFile(u"b", PathText(dump));
  EXPECT_EQ(ReadFileBytes(dump), std::string("\xFF\xFE"
                                             "b\0\r\0\n\0",
                                             8));
  SaveTextFile(u"", PathText(dump));
  EXPECT_EQ(ReadFileBytes(dump), "\xFF\xFE");
}

TEST(SaveTextFile, ResolvesRelativeNamesAgainstTheCurrentFolder) {
  test::TempDir folder;
  const fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  SaveTextFile(u"a", u"店铺.html");
  const std::u16string failure = FailureOf(u"a", PathFromUtf16(u"missing/店铺.html"));
  fs::current_path(before);
  EXPECT_EQ(ReadFileBytes(folder / PathFromUtf16(u"店铺.html")), std::string("\xFF\xFE"
                                                                             "a\0\r\0\n\0",
                                                                             8));
  // The reason is the system's own: its words differ from one system to another.
  EXPECT_TRUE(failure.starts_with(u"Cannot create file \"" +
                                  PathText(folder / "missing" / PathFromUtf16(u"店铺.html")) +
                                  u"\". "))
      << ToUtf8(failure);
}

}  // namespace
}  // namespace velkor
