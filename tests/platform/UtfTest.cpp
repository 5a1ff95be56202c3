#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

TEST(Utf, RoundTripsChineseAndSupplementaryCharacters) {
  const std::u16string text = u"店铺 a\U0001F600";
  EXPECT_EQ(ToUtf8(text), "\xE5\xBA\x97\xE9\x93\xBA a\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(Utf, ReplacesWhatCannotBeConverted) {
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800') + u"a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\xFFFD"
            u"b");
  EXPECT_EQ(FromUtf8("\xE5\xBA"), u"\xFFFD");
}

TEST(Failure, CarriesItsMessageInBothForms) {
  const Failure failure(u"任务完成");
  EXPECT_EQ(failure.Message(), u"任务完成");
  EXPECT_STREQ(failure.what(), "\xE4\xBB\xBB\xE5\x8A\xA1\xE5\xAE\x8C\xE6\x88\x90");
}

}  // namespace
}  // namespace velkor
