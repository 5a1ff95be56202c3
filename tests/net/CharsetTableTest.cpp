/*
 * Checks the path from a charset label to decoded text. FindCharset turns a name into a registry
 * record, IcuConverterName turns a record into the name of an ICU converter, and DecodeBody goes
 * from a content type and raw bytes to UTF-16 text. The tests check the lookups on their own and
 * then the whole path on sample bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "net/CharsetDecoder.h"
#include "net/CharsetTable.h"
#include "net/DecodeBody.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

// The first of a record's names is the one the registry lists it under; "(none)" marks a name that
// was not found.
std::string_view RegistryNameOf(std::string_view name) {
  const auto charset = FindCharset(name);
  return charset ? charset->Names.front() : std::string_view("(none)");
}

// Two outcomes stay apart here: "(none)" for a name without a record, and an empty text for a
// record without a converter.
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
      // Stops the test before the line below reads a record that was not found.
      ASSERT_TRUE(found.has_value()) << name;
      EXPECT_EQ(found->Index, index) << name;
    }
  }
  EXPECT_EQ(names, 887u);
  EXPECT_FALSE(FindCharset("Keld_Simonsen").has_value());
  EXPECT_FALSE(FindCharset("Keld Simonsen").has_value());
}

TEST(CharsetTable, FindsNamesAndAliasesWithoutRegardToCase) {
  // The right side is the record's own first name, not the common one: "LATIN1" gives
  // "ISO_8859-1:1987".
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
  // Apart from case a name must match exactly: a trailing space, a dropped hyphen or an extra
  // letter makes it unknown.
  for (const std::string_view name : {"", "utf8", "x-gbk", "GB-2312", "UTF-8 ", "windows-936x"})
    EXPECT_FALSE(FindCharset(name).has_value()) << name;
}

TEST(CharsetTable, MapsTheChineseNamesToCodePage936AndGb18030) {
  // GB2312 has a record of its own, apart from GBK, yet both are read with the same converter.
  for (const std::string_view name : {"GBK", "CP936", "GB2312", "csGB2312", "windows-936",
                                      "GB_2312-80", "chinese", "iso-ir-58", "csISO58GB231280"})
    EXPECT_EQ(ConverterOf(name), "windows-936-2000") << name;
  EXPECT_EQ(ConverterOf("GB18030"), "gb18030");
}

// Each label with bytes that only the table browsers read it with gives back the text; the
// names whose reading the program fixes keep it.
TEST(CharsetTable, ReadsEachLabelWithTheTableBrowsersUse) {
  struct Case {
    std::vector<std::string_view> Labels;
    // Literals with a zero byte give their length, since a view of a plain literal ends at the
    // first zero. In the little-endian row the literal holds FF FE 61, and length 4 takes in its
    // closing zero, which makes 61 00, the letter a.
    std::string_view Bytes;
    std::u16string_view Text;
  };
  // Each label of a row must give the same text from the same bytes. In the first row 80 is the
  // euro sign and 81 40 together are U+4E02. UTF-16 stands in two rows: without a mark it is read
  // big-endian, with FF FE little-endian, and the mark stays in the text as U+FEFF.
  const Case cases[] = {
      // Code page 936: the euro sign and a character GB 2312 lacks.
      {{"GBK", "CP936", "MS936", "windows-936", "csGBK", "GB2312", "csGB2312", "GB_2312-80",
        "chinese", "iso-ir-58", "csISO58GB231280"},
       "\x80\x81\x40",
       u"\u20AC\u4E02"},
      {{"GB18030"}, "\x81\x30\x81\x30", u"\u0080"},
      // Windows-949: the 1998 additions, a syllable outside KS X 1001, its middle dot; but
      // 80, FF and the user-defined rows are malformed.
      {{"EUC-KR", "csEUCKR", "KS_C_5601-1987", "KS_C_5601-1989", "KSC_5601", "korean", "iso-ir-149",
        "csKSC56011987"},
       "\xA2\xE6\xA2\xE7\x81\x41\xA1\xA4\x80\xFF\xC9\xA1",
       u"\u20AC\u00AE\uAC02\u00B7\uFFFD\uFFFD\uFFFD"},
      // Big5 with the Hong Kong supplement.
      {{"Big5", "csBig5", "Big5-HKSCS"}, "\x88\x66\xA4\x40", u"\u00CA\u4E00"},
      // Windows-31J: NEC's circled digits, and 5C is the backslash.
      {{"Shift_JIS", "MS_Kanji", "csShiftJIS", "Windows-31J"}, "\x87\x40\x5C", u"\u2460\\"},
      {{"EUC-JP", "csEUCPkdFmtJapanese"}, "\xA4\xA2", u"\u3042"},
      {{"ISO-2022-JP", "csISO2022JP"}, "\x1B$B$\"\x1B(B", u"\u3042"},
      // Windows-1254 and windows-874, whose 80 is the euro sign.
      {{"ISO-8859-9", "ISO_8859-9", "latin5", "l5", "iso-ir-148", "csISOLatin5"},
       "\x80\xD0",
       u"\u20AC\u011E"},
      {{"TIS-620", "ISO-8859-11"}, "\x80\xA1", u"\u20AC\u0E01"},
      {{"ISO-8859-8-I", "csISO88598I", "ISO-8859-8-E", "ISO-8859-8"}, "\xE0", u"\u05D0"},
      {{"ISO-8859-6-I", "ISO-8859-6-E", "ISO-8859-6", "arabic"}, "\xC7", u"\u0627"},
      {{"ISO-8859-2", "latin2"}, "\xA3", u"\u0141"},
      {{"ISO-8859-5", "cyrillic"}, "\xB0", u"\u0410"},
      {{"ISO-8859-7", "greek"}, "\xC1", u"\u0391"},
      {{"ISO-8859-15", "ISO_8859-15"}, "\xA4", u"\u20AC"},
      {{"KOI8-R", "csKOI8R"}, "\xC1", u"\u0430"},
      {{"KOI8-U"}, "\xAD", u"\u0491"},
      {{"macintosh", "mac", "csMacintosh"}, "\x80\xA5", u"\u00C4\u2022"},
      {{"IBM866", "cp866", "866"}, "\x80", u"\u0410"},
      {{"windows-1252"}, "\x80\x81", u"\u20AC\u0081"},
      {{"windows-1251"}, "\xC0", u"\u0410"},
      {{"UTF-8", "csUTF8"}, "\xE4\xB8\x80", u"\u4E00"},
      // Fixed readings: Latin-1 byte by byte, ASCII, UTF-16 by its order or mark.
      {{"ISO-8859-1", "latin1", "l1", "CP819", "IBM819", "csISOLatin1", "iso-ir-100"},
       "\x80\xE9",
       u"\u0080\u00E9"},
      {{"us-ascii", "ANSI_X3.4-1968", "csASCII"}, "a\x80", u"a\uFFFD"},
      {{"UTF-16", "UTF-16BE", "ISO-10646-UCS-2", "csUnicode"}, {"\0a", 2}, u"a"},
      {{"UTF-16", "UTF-16LE"},
       {"\xFF\xFE"
        "a",
        4},
       u"\uFEFFa"},
      // Browsers blank these out; they are read.
      {{"ISO-2022-KR", "csISO2022KR"}, "\x1B$)C\x0E\x30\x21\x0F", u"\uAC00"},
      {{"HZ-GB-2312"}, "~{<:~}", u"\u5DF1"},
  };
  for (const Case& c : cases) {
    for (const std::string_view label : c.Labels) {
      // The label travels inside a content type, so finding it there is tested too.
      const std::u16string contentType = u"text/plain; charset=" + FromUtf8(std::string(label));
      EXPECT_EQ(DecodeBody(contentType, c.Bytes), c.Text) << label;
    }
  }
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
  // These names have records; the empty text, not "(none)", says that a converter is lacking.
  for (const std::string_view name : {"NATS-SEFI", "UNKNOWN-8BIT", "VISCII", "UNICODE-1-1"})
    EXPECT_EQ(ConverterOf(name), "") << name;
  // Without a converter each byte becomes the character of the same number: C3 gives U+00C3 and FF
  // gives U+00FF.
  EXPECT_EQ(DecodeCharset(*FindCharset("VISCII"), "a\xC3\xFF"), u"a\u00C3\u00FF");
}

}  // namespace
}  // namespace velkor
