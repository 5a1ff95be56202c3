/*
 * Checks how ParseMediaType splits a Content-Type value, from well-formed ones to empty and broken
 * ones, which give empty or absent parts instead of an error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "net/MediaType.h"

namespace velkor {
namespace {

struct Case {
  std::string_view Value;
  std::string Type;
  std::string Subtype;
  std::optional<std::string> Charset;
};

TEST(ParseMediaType, TakesTypeSubtypeAndCharsetApart) {
  // Type and subtype come out in lower case, while the charset keeps its spelling. The first
  // charset that is not empty wins, so "charset=; charset=big5" gives big5. A semicolon inside
  // quotes does not start a parameter, and a backslash in quotes is removed, leaving the character
  // after it.
  const Case cases[] = {
      {"text/html", "text", "html", std::nullopt},
      {"text/html; charset=GBK", "text", "html", "GBK"},
      {" TEXT/HTML ;CHARSET=utf-8", "text", "html", "utf-8"},
      {"text/html;charset=\"gb2312\"", "text", "html", "gb2312"},
      {"text/html; charset=\"a\\\"b\"; x=y", "text", "html", "a\"b"},
      {"text/html; q=\"a;charset=big5\"; charset=gbk", "text", "html", "gbk"},
      {"text/html; charset= gbk ;", "text", "html", "gbk"},
      {"text/html; charset=; charset=big5", "text", "html", "big5"},
      {"text/html; charset=gbk; charset=big5", "text", "html", "gbk"},
      {"text/html; charset", "text", "html", std::nullopt},
      {"text/html; charset=\"", "text", "html", std::nullopt},
      {"application/xhtml+xml", "application", "xhtml+xml", std::nullopt},
      {"text", "text", "", std::nullopt},
      {"", "", "", std::nullopt},
      {";charset=gbk", "", "", "gbk"},
  };
  for (const Case& c : cases) {
    const MediaType type = ParseMediaType(c.Value);
    EXPECT_EQ(type.Type, c.Type) << c.Value;
    EXPECT_EQ(type.Subtype, c.Subtype) << c.Value;
    EXPECT_EQ(type.Charset, c.Charset) << c.Value;
  }
}

}  // namespace
}  // namespace velkor
