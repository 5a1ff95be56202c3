/*
 * Checks the matching rules for cookie domains and paths as plain functions, without a store or a
 * clock. Each test runs a table of inputs and names the failing pair or name. The default path and
 * the path match belong together: a path made by the first must match the directory it came from.
 */
#include <gtest/gtest.h>

#include "net/CookieRules.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

TEST(CookieRulesTest, DomainMatchingIsBySuffixOfNamesOnly) {
  struct Row {
    std::u16string_view Host;
    std::u16string_view Domain;
    bool Matches;
  };
  // A suffix counts only after a dot, so badexample.com does not match example.com. Hosts ending
  // in a number, even a hexadecimal one as in 1.0x1f, match only as a whole; 1x is no number, so
  // a.b.1x is treated as a name.
  const Row rows[] = {
      {u"example.com", u"example.com", true},
      {u"EXAMPLE.Com", u"example.com", true},
      {u"shop.example.com", u"example.com", true},
      {u"a.b.Example.com", u"example.com", true},
      {u"badexample.com", u"example.com", false},
      {u"example.com", u"shop.example.com", false},
      {u"com", u"example.com", false},
      {u"example.com.", u"example.com", false},
      {u"192.168.0.1", u"192.168.0.1", true},
      {u"192.168.0.1", u"168.0.1", false},
      {u"10.0.0.1", u"0.1", false},
      {u"1.0x1f", u"0x1f", false},
      {u"[::1]", u"[::1]", true},
      {u"a.[::1]", u"[::1]", false},
      {u"a.b.1x", u"b.1x", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DomainMatches(row.Host, row.Domain), row.Matches)
        << ToUtf8(row.Host) << " against " << ToUtf8(row.Domain);
  }
}

TEST(CookieRulesTest, AddressesAreToldFromNames) {
  // The last label decides, and a final dot does not hide it: 0x7f.1 is an address, 1.example.com
  // is a name.
  for (std::u16string_view address :
       {u"127.0.0.1", u"127.1", u"0x7f.1", u"10.0.0.1.", u"[::1]", u"::1", u"fe80::1"})
    EXPECT_TRUE(IsIpAddress(address)) << ToUtf8(address);
  for (std::u16string_view name :
       {u"example.com", u"1.example.com", u"123.com", u"localhost", u"0x", u"a.0xg"})
    EXPECT_FALSE(IsIpAddress(name)) << ToUtf8(name);
}

TEST(CookieRulesTest, PathMatchesTheDirectoryAtASlash) {
  struct Row {
    std::u16string_view Directory;
    std::u16string_view CookiePath;
    bool Matches;
  };
  // A cookie path without a final slash must be followed by one in the directory: /a matches /a/b/
  // but not /ab/. Case counts.
  const Row rows[] = {
      {u"/", u"/", true},           {u"/a/b/", u"/", true},    {u"/a/b/", u"/a", true},
      {u"/a/b/", u"/a/", true},     {u"/a/b/", u"/a/b", true}, {u"/a/b/", u"/a/b/", true},
      {u"/a/b/", u"/a/b/c", false}, {u"/ab/", u"/a", false},   {u"/", u"/search", false},
      {u"/A/", u"/a", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PathMatches(row.Directory, row.CookiePath), row.Matches)
        << ToUtf8(row.Directory) << " against " << ToUtf8(row.CookiePath);
  }
}

TEST(CookieRulesTest, DefaultPathIsTheDirectoryWithoutItsFinalSlash) {
  // The root keeps its slash, since an empty path would not be valid; an empty directory gives the
  // root too.
  EXPECT_EQ(DefaultCookiePath(u"/"), u"/");
  EXPECT_EQ(DefaultCookiePath(u"/a/"), u"/a");
  EXPECT_EQ(DefaultCookiePath(u"/a/b/"), u"/a/b");
  EXPECT_EQ(DefaultCookiePath(u""), u"/");
}

}  // namespace
}  // namespace velkor
