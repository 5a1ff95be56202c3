/*
 * Checks how SalesValue turns a sales text into a 32-bit integer: leading spaces, an optional
 * sign, then decimal digits or hexadecimal ones after $, x or 0x. A text that breaks this form or
 * the range must throw a ConversionFailure quoting it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "harvest/ConversionFailure.h"
#include "harvest/SalesValue.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

struct Accepted {
  std::u16string text;
  std::int32_t value;
};

TEST(SalesValue, AcceptsDecimalAndHexadecimalTexts) {
  // Hexadecimal digits fill the 32 bits as a pattern, so $FFFFFFFF is -1 and its negation is 1,
  // while negating $80000000 wraps back to INT_MIN. Leading zeros do not count towards the length.
  const Accepted cases[] = {
      {u"12", 12},
      {u"+12", 12},
      {u"012", 12},
      {u"$C", 12},
      {u" 12", 12},
      {u"   -7", -7},
      {u"0", 0},
      {u"-0", 0},
      {u"0x10", 16},
      {u"0X10", 16},
      {u"x1f", 31},
      {u"X1F", 31},
      {u"-$ff", -255},
      {u"+$7FFFFFFF", INT_MAX},
      {u"2147483647", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"00000000000002147483647", INT_MAX},
      {u"$FFFFFFFF", -1},
      {u"$80000000", INT_MIN},
      {u"-$80000000", INT_MIN},
      {u"-$FFFFFFFF", 1},
      {u"$0000000012345678", 0x12345678},
      {u"1234567", 1234567},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(SalesValue(c.text), c.value);
  }
}

TEST(SalesValue, RejectsEverythingElseNamingTheTextUnchanged) {
  // Spaces are skipped only before the sign, and a tab or U+3000 is not skipped at all. The
  // explicit length 3 keeps the embedded null, at which a plain literal would end.
  const std::u16string cases[] = {
      u"12 ",
      u"1.5",
      u"1,234",
      u"12件",
      u"",
      u" ",
      u"-",
      u"+",
      u"$",
      u"x",
      u"0x",
      u"-0X",
      u"2147483648",
      u"-2147483649",
      u"99999999999999999999",
      u"\t12",
      u"\u300012",
      u"+-1",
      u"--1",
      u"+ 1",
      u"$-1",
      u"1 2",
      u"$123456789",
      u"$G",
      u"0x1g",
      u"00x10",
      u"1e3",
      u"１２",
      std::u16string(u"12\0", 3),
      std::u16string(1, u'\xD800') + u"1",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(ToUtf8(text));
    try {
      SalesValue(text);
      ADD_FAILURE() << "accepted";
    } catch (const ConversionFailure& failure) {
      EXPECT_EQ(failure.Message(), u"'" + text + u"' is not a valid integer value");
    }
  }
}

TEST(SalesValue, FailureMessageOfAnEmptyTextHasAdjacentQuotes) {
  try {
    SalesValue(u"");
    FAIL() << "accepted";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "'' is not a valid integer value");
  }
}

}  // namespace
}  // namespace velkor
