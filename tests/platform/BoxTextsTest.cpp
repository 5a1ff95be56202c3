#include <gtest/gtest.h>

#include "platform/BoxTexts.h"

namespace velkor {
namespace {

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotWithTheRestLowered) {
  const struct {
    std::u16string fileName;
    std::u16string title;
  } cases[] = {
      {u"Project1", u"Project1"},
      {u"Project1.exe", u"Project1"},
      {u"PROJECT1.tar.gz", u"Project1"},
      {u"project1", u"project1"},
      {u"ÄÖÜ.bin", u"Äöü"},
      {u".hidden", u""},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplicationTitle(c.fileName), c.title);
}

TEST(FailureBoxText, AppendsAFullStopOnlyAfterCharactersAboveIt) {
  const struct {
    std::u16string message;
    std::u16string text;
  } cases[] = {
      {u"'x' is not a valid integer value", u"'x' is not a valid integer value."},
      {u"Done.", u"Done."},
      {u"Why?", u"Why?."},
      {u"a,", u"a,"},
      {u"a-", u"a-"},
      {u"a ", u"a "},
      {u"a/", u"a/."},
      {u"异常", u"异常."},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FailureBoxText(c.message), c.text);
}

}  // namespace
}  // namespace velkor
