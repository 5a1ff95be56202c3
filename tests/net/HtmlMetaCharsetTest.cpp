/*
 * Runs FindHtmlMetaCharset over small pages and compares the character set name it finds, or
 * std::nullopt for none. The tables cover the forms a declaration may take and which of several
 * wins, the places where it does not count, and the markup the search has to step over to reach
 * it. The pages are mostly cut off after the part that matters, so they also show that no end tags
 * are needed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "net/HtmlMetaCharset.h"

namespace velkor {
namespace {

// Charset is the name as the page spells it, without quotes or surrounding spaces; std::nullopt
// means that the page declares nothing, which differs from the ISO-8859-1 default.
struct Case {
  std::string_view Page;
  std::optional<std::string> Charset;
};

TEST(FindHtmlMetaCharset, ReadsTheDeclarationInTheHead) {
  // A meta Content-Type that names no charset, or an empty one, still counts as a declaration and
  // yields ISO-8859-1, whatever its media type.
  const Case cases[] = {
      {"<html><head><meta charset=\"gbk\"></head>", "gbk"},
      {"<html><head><meta charset='gb2312'>", "gb2312"},
      {"<html><head><meta charset=utf-8>", "utf-8"},
      {"<html><head><meta charset= \" Big5 \" >", "Big5"},
      {"<HTML LANG=zh><HEAD><META CHARSET=GBK>", "GBK"},
      {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">", "gbk"},
      {"<html><head><meta content='text/html;charset=\"GB18030\"' HTTP-EQUIV=content-type>",
       "GB18030"},
      {"<html><head><meta http-equiv=Content-Type content=text/html>", "ISO-8859-1"},
      {"<html><head><meta http-equiv=Content-Type content='text/html; charset='>", "ISO-8859-1"},
      {"<html><head><meta http-equiv=Content-Type content=application/octet-stream>", "ISO-8859-1"},
      // A charset attribute wins over a meta Content-Type, before or after it.
      {"<html><head><meta http-equiv=Content-Type content='text/html; charset=big5'>"
       "<meta charset=gbk>",
       "gbk"},
      {"<html><head><meta charset=gbk><meta http-equiv=Content-Type content='text/html; "
       "charset=big5'>",
       "gbk"},
      {"<html><head><meta http-equiv=Content-Type content='text/html; charset=big5' charset=gbk>",
       "gbk"},
      // The first meta Content-Type stands.
      {"<html><head><meta http-equiv=Content-Type content='text/html; charset=big5'>"
       "<meta http-equiv=Content-Type content='text/html; charset=gbk'>",
       "big5"},
      // Between head and body: also after the head's end tag.
      {"<html><head><title>a</title></head><meta charset=gbk><body>", "gbk"},
      {"<html>\n<head/>\n<meta charset=gbk>", "gbk"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindHtmlMetaCharset(c.Page), c.Charset) << c.Page;
}

TEST(FindHtmlMetaCharset, FindsNothingOutsideTheHead) {
  // The html tag must come first and the head tag after it, and a body tag ends the search. An
  // empty charset attribute counts as none, and so does a meta Content-Type without a content
  // attribute.
  const Case cases[] = {
      {"", std::nullopt},
      {"<meta charset=gbk>", std::nullopt},
      {"<head><meta charset=gbk>", std::nullopt},
      {"<html><meta charset=gbk><head>", std::nullopt},
      {"<html><head><body><meta charset=gbk>", std::nullopt},
      {"<html><head></head><BODY class=x><meta charset=gbk>", std::nullopt},
      {"<html><header><meta charset=gbk>", std::nullopt},
      {"<htmlx><head><meta charset=gbk>", std::nullopt},
      {"<html><head><meta name=charset content=gbk>", std::nullopt},
      {"<html><head><meta http-equiv=refresh content='text/html; charset=gbk'>", std::nullopt},
      {"<html><head><meta http-equiv=Content-Type>", std::nullopt},
      {"<html><head><meta charset=''>", std::nullopt},
      {"<html><head><metax charset=gbk>", std::nullopt},
      {"<html><head><!-- <meta charset=gbk> -->", std::nullopt},
      {"<!-- <html><head> --><meta charset=gbk>", std::nullopt},
      {"<html><head><meta charset", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindHtmlMetaCharset(c.Page), c.Charset) << c.Page;
}

TEST(FindHtmlMetaCharset, PassesOverCommentsEndTagsAndStrayAngleBrackets) {
  // "<!-->" and "<!--->" are complete comments, so the meta after them is live. A ">" inside
  // quotes does not end a tag, and a slash or form feed separates attributes like a space. At the
  // end of the input an unclosed quoted value is still taken, while a bare attribute name gives
  // nothing.
  const Case cases[] = {
      {"<html><head><!-- <body> --><meta charset=gbk>", "gbk"},
      {"<html><head><!--><meta charset=gbk>", "gbk"},
      {"<html><head><!---><meta charset=gbk>", "gbk"},
      {"<!DOCTYPE html><?xml-stylesheet x?><html></html><head></head><meta charset=gbk>", "gbk"},
      {"<html><head><title>a < b</title><meta charset=gbk>", "gbk"},
      {"<html><head><link title='a>b' href=x><meta charset=gbk>", "gbk"},
      {"<html/><head/><meta/charset=gbk />", "gbk"},
      {"<html\n><head\t><meta\fcharset=gbk\r>", "gbk"},
      {"<html><head><meta charset=\"gbk", "gbk"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindHtmlMetaCharset(c.Page), c.Charset) << c.Page;
}

}  // namespace
}  // namespace velkor
