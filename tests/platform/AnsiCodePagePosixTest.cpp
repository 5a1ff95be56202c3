#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/AnsiCodePage.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

// gtest runs no setlocale, so the process has the C locale: plain ASCII.
TEST(AnsiCodePage, SystemCodePageOfThePlainAsciiLocaleIsUtf8) {
  EXPECT_EQ(AnsiCodePage::System().Name(), "UTF-8");
  EXPECT_EQ(AnsiCodePage::System().Encode(u"连"), "\xE8\xBF\x9E");
}

TEST(AnsiCodePage, SystemCodePageFollowsTheLocaleCodeset) {
  const test::TempDir locales;
  const std::string build =
      "localedef -i zh_CN -f GBK '" + (locales / "zh_CN.GBK").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << "localedef could not build zh_CN.GBK";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("LOCPATH", locales.Path().c_str(), 1);
        if (std::setlocale(LC_ALL, "zh_CN.GBK") == nullptr)
          std::exit(2);
        const auto& page = AnsiCodePage::System();
        std::fprintf(stderr, "code page %s, %s\n", page.Name().c_str(),
                     page.Encode(u"连") == "\xC1\xAC" ? "encoded" : "wrong bytes");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "code page GBK, encoded");
}

}  // namespace
}  // namespace velkor
