#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "CharsetDecoder.h"
#include "CharsetTable.h"

namespace velkor {
namespace {

std::string_view RegistryNameOf(std::string_view name) {
  const auto charset = FindCharset(name);
  return charset ? charset->Names.front() : std::string_view("(none)");
}

std::string_view ConverterOf(std::string_view name) {
  const auto charset = FindCharset(name);
  return charset ? IcuConverterName(*charset) : std::string_view("(none)");
}

TEST(CharsetTable, HoldsTheRecordsOfTheRegistryAndNotItsPeople) {
  EXPECT_EQ(CharsetCount(), 258u);
  // 888 names and aliases less "US-ASCII", which its record lists as name and
  // as alias; each finds its own record.
  std::size_t names = 0;
  for (std::size_t index = 0; index < CharsetCount(); ++index) {
    for (const std::string_view name : CharsetAt(index).Names) {
      ++names;
      const auto found = FindCharset(name);
      ASSERT_TRUE(found.has_value()) << name;
      EXPECT_EQ(found->Index, index) << name;
    }
  }
  EXPECT_EQ(names, 887u);
  EXPECT_FALSE(FindCharset("Keld_Simonsen").has_value());
  EXPECT_FALSE(FindCharset("Keld Simonsen").has_value());
}

TEST(CharsetTable, FindsNamesAndAliasesWithoutRegardToCase) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"US-ASCII", "US-ASCII"},
      {"us-ascii", "US-ASCII"},
      {"ANSI_X3.4-1968", "US-ASCII"},
      {"iso-8859-1", "ISO_8859-1:1987"},
      {"LATIN1", "ISO_8859-1:1987"},
      {"cp936", "GBK"},
      {"MS936", "GBK"},
      {"windows-936", "GBK"},
      {"gb2312", "GB2312"},
      {"GB18030", "GB18030"},
      {"big5", "Big5"},
      {"utf-8", "UTF-8"},
      {"csUTF16", "UTF-16"},
      {"UTF-16LE", "UTF-16LE"},
      {"windows-1252", "windows-1252"},
      {"csAmiga1251", "Amiga-1251"},
      {"KOI8-R", "KOI8-R"},
      {"Shift_JIS", "Shift_JIS"},
  };
  for (const auto& [name, registryName] : cases)
    EXPECT_EQ(RegistryNameOf(name), registryName) << name;
}

TEST(CharsetTable, KnowsNoNameOutsideTheRegistry) {
  for (const std::string_view name : {"", "utf8", "x-gbk", "GB-2312", "UTF-8 ", "windows-936x"})
    EXPECT_FALSE(FindCharset(name).has_value()) << name;
}

TEST(CharsetTable, MapsTheChineseNamesToCodePage936AndGb18030) {
  for (const std::string_view name : {"GBK", "CP936", "GB2312", "csGB2312", "windows-936"})
    EXPECT_EQ(ConverterOf(name), "windows-936-2000") << name;
  EXPECT_EQ(ConverterOf("GB18030"), "gb18030");
  EXPECT_EQ(ConverterOf("Big5"), "windows-950-2000");
}

TEST(CharsetTable, MapsOtherNamesThroughIcusRegistryAliases) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"UTF-8", "UTF-8"},       {"ISO-8859-1", "ISO-8859-1"},   {"us-ascii", "US-ASCII"},
      {"UTF-16", "UTF-16"},     {"UTF-16BE", "UTF-16BE"},       {"ISO-10646-UCS-2", "UTF-16"},
      {"UTF-32LE", "UTF-32LE"}, {"IBM037", "ibm-37_P100-1995"},
  };
  for (const auto& [name, converter] : cases)
    EXPECT_EQ(ConverterOf(name), converter) << name;
}

TEST(CharsetTable, LeavesCharsetsWithoutAnIcuConverterUnmapped) {
  for (const std::string_view name : {"NATS-SEFI", "UNKNOWN-8BIT", "VISCII", "UNICODE-1-1"})
    EXPECT_EQ(ConverterOf(name), "") << name;
  EXPECT_EQ(DecodeCharset(*FindCharset("VISCII"), "a\xC3\xFF"), u"a\u00C3\u00FF");
}

}  // namespace
}  // namespace velkor
