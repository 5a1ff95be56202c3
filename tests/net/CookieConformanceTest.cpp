// Runs the public http-state cookie cases and its two "Expires" date files.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "net/CookieDate.h"
#include "net/CookieStore.h"
#include "platform/Utf.h"
#include "support/SettableClock.h"

namespace velkor {
namespace {

using namespace std::chrono;
using nlohmann::json;

const std::string kCaseFolder = std::string(VELKOR_TEST_DATA) + "/http-state/";
const std::string kBase = "http://home.example.org:8888/cookie-parser";

// The cases whose outcome the store's own rules decide otherwise, with the rule.
// Cases named DISABLED_ are run but not judged, as the suite marks them.
constexpr char kUnquoted[] = "a value in double quotes loses the quotes";
constexpr char kDirectoryOfResult[] =
    "paths match the directory path: \"/cookie-parser-result\" is asked for with \"/\", so a "
    "cookie with that path is not sent";
constexpr char kDirectoryOfSentTo[] =
    "paths match the directory path: the cookie's path names the document of sent-to, not its "
    "directory";
// The list is checked from both sides: a listed case must still differ, and its name must occur in
// the data, so a stale entry fails the test.
const std::map<std::string, std::string> kDifferingCases = {
    {"ATTRIBUTE0023", kDirectoryOfResult},
    {"CHARSET0004", kUnquoted},
    {"CHROMIUM0002", kUnquoted},
    {"CHROMIUM0003", kUnquoted},
    {"CHROMIUM0006", kUnquoted},
    {"CHROMIUM0007", kUnquoted},
    {"CHROMIUM0016", kUnquoted},
    {"COMMA0002", kUnquoted},
    {"PATH0001", kDirectoryOfResult},
    {"PATH0002", kDirectoryOfResult},
    {"PATH0003", kDirectoryOfResult},
    {"PATH0004", kDirectoryOfResult},
    {"PATH0007", kDirectoryOfSentTo},
    {"PATH0010", kDirectoryOfSentTo},
    {"PATH0026", kDirectoryOfSentTo},
    {"PATH0029", kDirectoryOfResult},
    {"VALUE0002", kUnquoted},
    {"VALUE0003", kUnquoted},
    {"VALUE0005", kUnquoted},
};

// Header texts arrive one byte per character.
std::u16string Widen(std::string_view bytes) {
  std::u16string text;
  // The step through unsigned char keeps bytes above 7F positive: E4 becomes 00E4, where a signed
  // char would give FFE4.
  for (char byte : bytes)
    text += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return text;
}

// The request target of an absolute URL, or of a path that begins with "/" on the
// base's host.
UrlTarget TargetOf(std::string url) {
  UrlTarget target;
  target.Host = u"home.example.org";
  target.Port = 8888;
  // The query goes first, so that a slash or "://" inside it cannot be taken for part of the path
  // or scheme.
  if (const std::size_t question = url.find('?'); question != std::string::npos) {
    target.Query = Widen(url.substr(question + 1));
    url.erase(question);
  }
  if (const std::size_t scheme = url.find("://"); scheme != std::string::npos) {
    target.Scheme = Widen(url.substr(0, scheme));
    const std::size_t hostStart = scheme + 3;
    const std::size_t pathStart = url.find('/', hostStart);
    // The authority runs from behind "://" to the next slash. A colon in it splits off the port,
    // as in the 8888 of the base; without one the port is 80.
    const std::string authority = url.substr(hostStart, pathStart - hostStart);
    const std::size_t colon = authority.find(':');
    target.Host = Widen(authority.substr(0, colon));
    target.Port = colon == std::string::npos ? 80 : std::stoi(authority.substr(colon + 1));
    // What is left begins at the path, as a bare path does, so both forms share the split below.
    url.erase(0, pathStart);
  }
  // The last slash belongs to the directory: "/cookie-parser-result" gives "/" and
  // "cookie-parser-result", and "/a/b" gives "/a/" and "b".
  const std::size_t lastSlash = url.rfind('/');
  target.Directory = Widen(url.substr(0, lastSlash + 1));
  target.Document = Widen(url.substr(lastSlash + 1));
  return target;
}

json ReadJson(const std::string& path, bool dropCommentLines = false) {
  std::ifstream file(path);
  std::stringstream text;
  for (std::string line; std::getline(file, line);) {
    // JSON has no comments, so the parser would reject these lines.
    if (!(dropCommentLines && line.starts_with("//")))
      text << line << '\n';
  }
  // A file that cannot be opened leaves an empty text, on which parse throws, so the test fails
  // instead of running no cases.
  return json::parse(text.str());
}

std::u16string ExpectedHeader(const json& sent) {
  std::string header;
  // Two cookies give the form "a=1; b=2"; an empty list gives an empty text, which expects that
  // nothing is sent.
  for (const json& cookie : sent) {
    if (!header.empty())
      header += "; ";
    header += cookie["name"].get<std::string>() + "=" + cookie["value"].get<std::string>();
  }
  return Widen(header);
}

std::u16string RunCase(const json& testCase) {
  // A fixed time keeps the outcome of expiry dates the same on whatever day the tests run.
  SettableClock clock(sys_days{2015y / January / 1});
  CookieStore store(std::ref(clock));
  const std::string name = testCase["test"];
  const UrlTarget setter = TargetOf(kBase + "?" + name);
  // Headers are taken one by one in the order of the case, so that a later one meets the cookies
  // of those before it.
  for (const json& received : testCase["received"])
    store.TakeCookies({{u"Set-Cookie", Widen(received.get<std::string>())}}, setter);
  // Without "sent-to" the request goes to the base path with "-result" added, a different document
  // in the same directory "/".
  const std::string sentTo = testCase.value("sent-to", kBase + "-result?" + name);
  return store.CookieHeader(TargetOf(sentTo));
}

TEST(CookieConformanceTest, EveryParserCasePassesUnlessItsDifferenceIsListed) {
  const json cases = ReadJson(kCaseFolder + "parser.json");
  // With fewer cases in the data the loop would still pass, so the exact count is required first.
  ASSERT_EQ(cases.size(), 222u);
  std::set<std::string> names;
  for (const json& testCase : cases) {
    const std::string name = testCase["test"];
    names.insert(name);
    // A disabled case ends here, before RunCase, though its name already counts as known for the
    // check of the list at the end.
    if (name.starts_with("DISABLED_"))
      continue;
    const std::u16string expected = ExpectedHeader(testCase["sent"]);
    const std::u16string actual = RunCase(testCase);
    const auto difference = kDifferingCases.find(name);
    if (difference == kDifferingCases.end()) {
      EXPECT_EQ(ToUtf8(actual), ToUtf8(expected)) << name << " fails";
    } else {
      EXPECT_NE(ToUtf8(actual), ToUtf8(expected))
          << name << " now passes; take it off the list (" << difference->second << ")";
    }
  }
  for (const auto& [name, rule] : kDifferingCases)
    EXPECT_TRUE(names.contains(name)) << name << " is listed but not among the cases";
}

// Each "Expires" text parses to its expected date, or is rejected where null.
void CheckDates(const json& dates) {
  for (const json& date : dates) {
    const std::string text = date["test"];
    const std::optional<sys_seconds> parsed = ParseCookieDate(Widen(text));
    if (date["expected"].is_null()) {
      EXPECT_FALSE(parsed) << text;
    } else {
      const std::u16string expected = Widen(date["expected"].get<std::string>());
      // Comparing formatted text rather than times lets a failure show both dates, or a rejected
      // one, in readable form.
      EXPECT_EQ(parsed ? FormatCookieDate(*parsed) : u"(rejected)", expected) << text;
    }
  }
}

TEST(CookieConformanceTest, DatesExamplesParseAsExpected) {
  const json dates = ReadJson(kCaseFolder + "dates-examples.json");
  ASSERT_EQ(dates.size(), 15u);
  CheckDates(dates);
}

TEST(CookieConformanceTest, BsdDatesExamplesParseAsExpected) {
  const json dates = ReadJson(kCaseFolder + "dates-bsd-examples.json", true);
  // CheckDates passes on an empty list, so the count is what proves that the dates were read.
  ASSERT_EQ(dates.size(), 55u);
  CheckDates(dates);
}

}  // namespace
}  // namespace velkor
