#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "net/XmlEncoding.h"

namespace velkor {
namespace {

using namespace std::string_view_literals;

struct Case {
  std::string_view Document;
  std::optional<std::string> Encoding;
};

TEST(DetectXmlEncoding, TakesTheByteOrderMarkFirst) {
  const Case cases[] = {
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='GBK'?>", "UTF-8"},
      {"\xFE\xFF\0<"sv, "UTF-16BE"},
      {"\xFF\xFE<\0"sv, "UTF-16LE"},
      {"\xFF\xFE\0\0<\0\0\0"sv, "UTF-32LE"},
      {"\0\0\xFE\xFF\0\0\0<"sv, "UTF-32BE"},
      {"\xFF\xFE", "UTF-16LE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectXmlEncoding(c.Document), c.Encoding);
}

TEST(DetectXmlEncoding, ReadsTheEncodingOfTheDeclaration) {
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"GBK\"?><a/>", "GBK"},
      {"<?xml version='1.0' encoding='gb2312' standalone='yes'?>", "gb2312"},
      {"<?xml\nversion = '1.0'\tencoding = \"Big5\" ?>", "Big5"},
      {"<?xml version=\"1.0\"?><a encoding='GBK'/>", std::nullopt},
      {"<?xml version=\"1.0\" ?>", std::nullopt},
      {"<?xml-stylesheet encoding='GBK'?>", std::nullopt},
      {"<?xml version='1.0' encoding='GBK'", std::nullopt},
      {"<?xml version encoding='GBK'?>", std::nullopt},
      {"<?xml version='1.0 encoding='GBK'?>", std::nullopt},
      {" <?xml version='1.0' encoding='GBK'?>", std::nullopt},
      {"<a/>", std::nullopt},
      {"", std::nullopt},
      // "<?xml version='1.0' encoding='IBM037'?>" in EBCDIC.
      {"\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7D\xF1\x4B\xF0\x7D\x40\x85\x95"
       "\x83\x96\x84\x89\x95\x87\x7E\x7D\xC9\xC2\xD4\xF0\xF3\xF7\x7D\x6F\x6E",
       "IBM037"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectXmlEncoding(c.Document), c.Encoding) << c.Document;
}

TEST(DetectXmlEncoding, TakesTheOrderOfUnmarkedUtf16AndUtf32FromTheFirstCharacters) {
  const Case cases[] = {
      {"\0<\0?\0x\0m\0l"sv, "UTF-16BE"},
      {"<\0?\0x\0m\0l\0"sv, "UTF-16LE"},
      {"\0\0\0<\0\0\0?"sv, "UTF-32BE"},
      {"<\0\0\0?\0\0\0"sv, "UTF-32LE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectXmlEncoding(c.Document), c.Encoding);
}

}  // namespace
}  // namespace velkor
