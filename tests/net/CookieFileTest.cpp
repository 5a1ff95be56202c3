/*
 * Checks the cookie file reader at two levels. ParseCookieFile is given text directly, to test the
 * fields, the skipped lines and the refusal of malformed ones. ReadCookieFile is given real files
 * through the shared fixture, whose Refusal turns the failure into text, to test the size limit
 * and how a parse error is joined to the file's name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "net/CookieFile.h"
#include "net/CookieFileReadFixture.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

using namespace std::chrono;

// Put into malformed lines as a cookie's value, then searched for in the messages, which must not
// repeat it.
constexpr char kSecret[] = "s3cr3tV4lue";

TEST(CookieFileTest, ReadsEveryFieldOfAGoodLine) {
  struct Row {
    std::string_view Line;
    std::u16string_view Name, Value, Domain, Path;
    bool HostOnly, Secure, HttpOnly, Persistent;
    Cookie::Time Expiry;
  };
  // An expiry of 0 marks a session cookie: not persistent, with the greatest time as its expiry.
  // The far expiry in the fourth row also ends up at that time but is persistent, so only
  // Persistent tells the two apart.
  const Cookie::Time session = Cookie::Time::max();
  // The second field says whether subdomains are included, so HostOnly is its opposite: TRUE gives
  // false. A leading dot is dropped from the domain and capitals are lowered. Bytes of a value are
  // not decoded as UTF-8 but widened singly, so the three bytes e4 b8 ad become three characters.
  const Row rows[] = {
      {".example.com\tTRUE\t/\tFALSE\t0\tsid\tabc", u"sid", u"abc", u"example.com", u"/", false,
       false, false, false, session},
      {"Shop.Example.com\tFALSE\t/a/b\tTRUE\t1900000000\tn\tv w", u"n", u"v w", u"shop.example.com",
       u"/a/b", true, true, false, true, Cookie::Time(seconds(1'900'000'000))},
      {"#HttpOnly_.example.com\ttrue\t/\tfalse\t1\th\t", u"h", u"", u"example.com", u"/", false,
       false, true, true, Cookie::Time(seconds(1))},
      {"127.0.0.1\tFALSE\t/\tFALSE\t999999999999999999\tfar\t\xe4\xb8\xad=x", u"far",
       u"\u00e4\u00b8\u00ad=x", u"127.0.0.1", u"/", true, false, false, true, Cookie::Time::max()},
      {"example.com\tFALSE\t/\tFALSE\t0\tcrlf\tend\r", u"crlf", u"end", u"example.com", u"/", true,
       false, false, false, session},
  };
  for (const Row& row : rows) {
    const std::vector<Cookie> cookies = ParseCookieFile(row.Line);
    ASSERT_EQ(cookies.size(), 1u) << row.Line;
    const Cookie& cookie = cookies[0];
    EXPECT_EQ(cookie.Name, row.Name) << row.Line;
    EXPECT_EQ(cookie.Value, row.Value) << row.Line;
    EXPECT_EQ(cookie.Domain, row.Domain) << row.Line;
    EXPECT_EQ(cookie.Path, row.Path) << row.Line;
    EXPECT_EQ(cookie.HostOnly, row.HostOnly) << row.Line;
    EXPECT_EQ(cookie.Secure, row.Secure) << row.Line;
    EXPECT_EQ(cookie.HttpOnly, row.HttpOnly) << row.Line;
    EXPECT_EQ(cookie.Persistent, row.Persistent) << row.Line;
    EXPECT_EQ(cookie.ExpiryTime, row.Expiry) << row.Line;
  }
}

TEST(CookieFileTest, SkipsCommentsAndBlankLinesAndKeepsTheFilesOrder) {
  // A line starting with # is a comment unless it starts with #HttpOnly_, which belongs to a
  // cookie. The last line has no line break and must still be read.
  const std::vector<Cookie> cookies = ParseCookieFile(
      "# Netscape HTTP Cookie File\n"
      "\n"
      "#example.com\tFALSE\t/\tFALSE\t0\tcommented\tout\n"
      "example.com\tFALSE\t/\tFALSE\t0\tfirst\t1\r\n"
      " \t \r\n"
      "#HttpOnly_example.com\tFALSE\t/\tFALSE\t0\tsecond\t2\n"
      "example.com\tFALSE\t/\tFALSE\t0\tthird\t3");
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_EQ(cookies[0].Name, u"first");
  EXPECT_EQ(cookies[1].Name, u"second");
  EXPECT_EQ(cookies[2].Name, u"third");
  EXPECT_TRUE(ParseCookieFile("").empty());
  EXPECT_TRUE(ParseCookieFile("# only a comment\n\n").empty());
}

TEST(CookieFileTest, AMalformedLineRefusesTheFileByItsNumberAndNothingOfItsContent) {
  const std::string good = "example.com\tFALSE\t/\tFALSE\t0\tgood\tfine\n";
  const std::string s = kSecret;
  // Each line has one fault, such as six or eight fields, an empty domain or an unknown flag. The
  // expiry of nineteen nines exceeds the largest signed 64-bit number, 9223372036854775807. The
  // zero byte is added as a std::string because a plain literal would end before it.
  const std::string lines[] = {
      "example.com\tFALSE\t/\tFALSE\t0\tZq9" + s,
      "example.com\tFALSE\t/\tFALSE\t0\tZq9\t" + s + "\textra",
      "example.com FALSE / FALSE 0 Zq9 " + s,
      "\tFALSE\t/\tFALSE\t0\tZq9\t" + s,
      ".\tFALSE\t/\tFALSE\t0\tZq9\t" + s,
      "example.com\tyes\t/\tFALSE\t0\tZq9\t" + s,
      "example.com\tFALSE\tpath\tFALSE\t0\tZq9\t" + s,
      "example.com\tFALSE\t/\t1\t0\tZq9\t" + s,
      "example.com\tFALSE\t/\tFALSE\t-1\tZq9\t" + s,
      "example.com\tFALSE\t/\tFALSE\t1.5\tZq9\t" + s,
      "example.com\tFALSE\t/\tFALSE\t9999999999999999999\tZq9\t" + s,
      "example.com\tFALSE\t/\tFALSE\t\tZq9\t" + s,
      "example.com\tFALSE\t/\tFALSE\t0\t\t" + s,
      "example.com\tFALSE\t/\tFALSE\t0\ta=b\t" + s,
      "example.com\tFALSE\t/\tFALSE\t0\tZq9\t" + s + "; injected=1",
      "example.com\tFALSE\t/\tFALSE\t0\tZq9\t" + s + "\x01",
      "example.com\tFALSE\t/\tFALSE\t0\tZq9\t" + s + std::string(1, '\0'),
      "#HttpOnly_\tFALSE\t/\tFALSE\t0\tZq9\t" + s,
  };
  for (const std::string& line : lines) {
    try {
      ParseCookieFile(good + "# comment\n\n" + line + "\n" + good);
      ADD_FAILURE() << "accepted: " << line;
    } catch (const CookieFileFailure& failure) {
      const std::string message = ToUtf8(failure.Message());
      EXPECT_TRUE(message.starts_with("line 4: ")) << message;
      EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
      EXPECT_EQ(message.find("example"), std::string::npos) << message;
      // Zq9 stands in the name field, so finding it would mean the message repeats a cookie's
      // name.
      EXPECT_EQ(message.find("Zq9"), std::string::npos) << message;
    }
  }
}

class CookieFileReadTest : public test::CookieFileReadFixture {};

TEST_F(CookieFileReadTest, ReadsARegularFileUpToItsLimit) {
  const std::filesystem::path path = folder_ / "cookies.txt";
  const std::string line = "example.com\tFALSE\t/\tFALSE\t0\tname\tvalue\n";
  {
    std::ofstream file(path, std::ios::binary);
    file << line;
    // Fills the file to exactly the limit with blank lines, which the parser skips, so one cookie
    // is expected. Binary mode keeps each line break a single byte on Windows too.
    file << std::string(kMaxCookieFileBytes - line.size(), '\n');
  }
  EXPECT_EQ(ReadCookieFile(path).size(), 1u);
  // One more byte puts the file just over the limit. The temporary stream closes at the end of the
  // statement, before the file is read again.
  std::ofstream(path, std::ios::binary | std::ios::app) << '\n';
  EXPECT_EQ(Refusal(path),
            "Cannot read the cookie file \"" + path.string() + "\". It is larger than 16 MiB.");
}

TEST_F(CookieFileReadTest, AMalformedLineNamesTheFileAndTheLine) {
  const std::filesystem::path path = folder_ / "cookies.txt";
  // A space stands where the last tab belongs, leaving six fields. Comparing the whole message
  // also shows that the value is not in it.
  std::ofstream(path, std::ios::binary) << "example.com\tFALSE\t/\tFALSE\t0\tname " << kSecret;
  EXPECT_EQ(Refusal(path), "The cookie file \"" + path.string() +
                               "\" is malformed: line 1: not seven fields separated by tabs.");
}

}  // namespace
}  // namespace velkor
