/*
 * Drives a HarvestRun against in-memory pages and a fake window, then checks the requests, rows,
 * status lines, boxes and pauses it leaves behind. Harness serves the pages and starts the run,
 * which works inside the call to Start, so a test acts in the middle of a run through hooks such
 * as whileWaiting and onStatusLine. ToldRun puts requests, pauses and observer calls into one list
 * to check their order. KnownPlan and the plans local to a test decide which pages and shops the
 * run takes. Pages, hooks, observers and plans must be in place before Start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeHarvestWindow.h"
#include "MemoryPageSource.h"
#include "harvest/HarvestAbandoned.h"
#include "harvest/HarvestRun.h"
#include "harvest/PassingFailure.h"
#include "platform/AsciiText.h"
#include "platform/Failure.h"
#include "platform/Utf.h"
#include "support/CurrentDirectory.h"
#include "support/MarketPages.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::StartsWith;

const MarketSettings kMarket{u"http://market.test", u"market.test"};
constexpr char16_t kUserAgent[] =
    u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
// The pause expected after each entry that runs to its end. The fake window records it without
// sleeping.
constexpr std::chrono::milliseconds kPause{200};

// The results-page URL of an ASCII keyword under the start-up filters.
std::u16string ResultsUrl(const std::u16string& keyword, int pageIndex) {
  // The keyword goes in unescaped, hence ASCII only. The start-up filters leave loc and goodrate
  // blank and nothing between the two ampersands, where a shop type would add its parameters. The
  // last number is an offset in shops: page 0 gives 0, page 1 gives 20, page 2 gives 40.
  return u"http://market.test/search?initiative_id=staobaoz_20150624&q=" + keyword +
         u"&app=shopsearch&fs=1&&loc=&goodrate=&s=" + DecimalText(20 * pageIndex);
}

// A row left from an earlier run.
ShopRecord OldRow() {
  // Put into the list before a start, to show that the start clears it.
  return {u"9", u"old:店", u"ww", u"北京", u"1", u"tel", u"女装", u"old.shop.test"};
}

std::u16string ShopPageUrl(const GeneratedShop& shop) {
  return u"http://" + shop.ShopUrl;
}

// Shops "<prefix>1" to "<prefix><count>", each with an address and a Wangwang ID.
std::vector<GeneratedShop> Shops(const std::u16string& prefix, int count) {
  // Shops("a", 2) gives the titles 店a1 and 店a2, the addresses a1.shop.test and a2.shop.test and
  // the contacts tel-wwa1 and tel-wwa2. The tests below spell these texts out. A prefix per page
  // or keyword keeps the shops apart.
  std::vector<GeneratedShop> shops;
  for (int n = 1; n <= count; ++n) {
    const std::u16string name = prefix + DecimalText(n);
    shops.push_back({.Id = static_cast<std::uint32_t>(n),
                     .Title = u"店" + name,
                     .WangwangId = u"ww" + name,
                     .Sales = u"10",
                     .MainBusiness = u"女装",
                     .ShopUrl = name + u".shop.test",
                     .Address = u"浙江 杭州",
                     .Contact = u"tel-ww" + name});
  }
  return shops;
}

// A shop's own page whose contact block lists contact first; an empty contact
// leaves the shop without one.
std::u16string ShopPage(const std::u16string& contact) {
  GeneratedShop shop;
  shop.Contact = contact;
  return GenerateShopPage(shop);
}

// A run with its fake window and in-memory pages, in a folder of its own.
struct Harness {
  // The order of these members matters. The current directory needs the folder's path, and the run
  // needs the window and the pages. Destruction goes the other way round, so the run is gone
  // before what it works on.
  TempDir folder;
  CurrentDirectory here{folder.Path()};
  FakeHarvestWindow window;
  MemoryPageSource pages;
  HarvestRun run{window, pages, kMarket.MarketDomain};

  // Serves one results page and every listed shop's page with its contact.
  void ServeResults(const std::u16string& keyword, int pageIndex,
                    const std::vector<GeneratedShop>& shops) {
    MarketPageOptions options;
    options.Keyword = keyword;
    options.MarketDomain = kMarket.MarketDomain;
    // Serving or failing one of these URLs again afterwards replaces the answer given here. Tests
    // use that to give single shops another page, so their own calls must come after this one.
    pages.Serve(ResultsUrl(keyword, pageIndex), ResultsPageOf(shops, options));
    for (const GeneratedShop& shop : shops) {
      pages.Serve(ShopPageUrl(shop), GenerateShopPage(shop));
    }
  }

  // The harvest as the window's Start reads it from its controls.
  SearchSettings Settings(const std::u16string& keywords, int pageCount) const {
    // A snapshot of the fake window's filters at the time of the call. What a hook changes later
    // reaches the run only through the window itself.
    return {.KeywordListText = keywords,
            .ShopType = window.shopType,
            .Region = window.region,
            .RatingThreshold = window.ratingThreshold,
            .PageCount = pageCount,
            .ContactPriority = window.priority,
            .SearchEndpoint = kMarket.SearchEndpoint,
            .Unique = false};
  }

  void Start(const std::u16string& keywords, int pageCount) {
    run.Start(Settings(keywords, pageCount));
  }

  // Takes a pointer to the field wanted, such as &ShopRecord::Contact, and reads it from the rows
  // in list order.
  std::vector<std::u16string> Column(std::u16string ShopRecord::*field) const {
    std::vector<std::u16string> texts;
    for (int i = 0; i < window.results.Count(); ++i) {
      texts.push_back(window.results.GetRow(i).*field);
    }
    return texts;
  }

  // The status lines without the completion line, so that their number is the number of entries
  // shown.
  std::vector<std::u16string> EntryStatusLines() const {
    std::vector<std::u16string> lines;
    for (const std::u16string& line : window.statusLines) {
      if (line != u"任务完成") {
        lines.push_back(line);
      }
    }
    return lines;
  }
};

std::u16string EntryLine(int page, int entry, const std::u16string& shopTitle,
                         const std::u16string& keyword,
                         const std::u16string& filters = u"不限 所有地区 不限") {
  // Page and entry count from 1, unlike the page index in the URLs. The title comes with its
  // keyword in front, as in "a:店a1", and the three filter texts are separated by spaces.
  return u"正在搜索第" + DecimalText(page) + u"页 第" + DecimalText(entry) + u"个店铺 -" +
         shopTitle + u"    当前关键词:" + keyword + u" 搜索设置:" + filters;
}

// The page lists 25 shops, of which the last five are neither shown nor fetched. That makes 21
// requests, one for the results page and one for each of 20 shops.
TEST(HarvestRunTest, HandlesTheFirstTwentyEntriesOfAPage) {
  Harness h;
  h.ServeResults(u"a", 0, Shops(u"a", 25));
  h.Start(u"a", 1);

  EXPECT_EQ(h.window.results.Count(), 20);
  const std::vector<std::u16string> lines = h.EntryStatusLines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), EntryLine(1, 1, u"a:店a1", u"a"));
  EXPECT_EQ(lines.back(), EntryLine(1, 20, u"a:店a20", u"a"));
  EXPECT_EQ(h.window.pauses.size(), 20u);
  EXPECT_THAT(h.window.pauses, Each(kPause));
  EXPECT_EQ(h.pages.Requests().size(), 21u);
  EXPECT_EQ(h.window.statusLines.back(), u"任务完成");
  EXPECT_THAT(h.window.boxes, ElementsAre(u"任务完成。"));
}

TEST(HarvestRunTest, TrailingSegmentGetsAStatusLineAndAPauseButNoFetch) {
  Harness h;
  h.ServeResults(u"a", 0, Shops(u"a", 5));
  h.Start(u"a", 1);

  const std::vector<std::u16string> lines = h.EntryStatusLines();
  // Five shops make six entries, because what follows the last shop on the page counts as one with
  // an empty title. It has no address, so the requests stay at 1 + 5 = 6 while the pauses reach
  // six.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], EntryLine(1, 6, u"a:", u"a"));
  EXPECT_EQ(h.window.pauses.size(), 6u);
  EXPECT_EQ(h.pages.Requests().size(), 6u);
  EXPECT_EQ(h.window.results.Count(), 5);
}

// Shop links leave out the scheme: the shop pages of a results page go over the
// scheme that the page finally came from, and the rows keep that scheme for
// opening the page, with ShopUrl as the page gave it.
TEST(HarvestRunTest, ShopPagesGoOverTheSchemeTheirResultsPageCameFrom) {
  const struct {
    std::u16string finalUrl;
    std::u16string scheme;
  } cases[] = {
      {u"", u"http://"},
      {u"https://market.test/search?s=0", u"https://"},
      {u"HTTPS://secure.market.test/list", u"https://"},
      {u"http://other.test/https://market.test/", u"http://"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.finalUrl));
    Harness h;
    const std::vector<GeneratedShop> shops = Shops(u"a", 2);
    h.ServeResults(u"a", 0, shops);
    if (!c.finalUrl.empty())
      h.pages.Redirect(ResultsUrl(u"a", 0), c.finalUrl);
    // ServeResults has already served these shops over http, so a run that chose the wrong scheme
    // would still get its contacts. The list of requested URLs is what tells the two apart.
    for (const GeneratedShop& shop : shops)
      h.pages.Serve(c.scheme + shop.ShopUrl, GenerateShopPage(shop));
    h.Start(u"a", 1);

    EXPECT_THAT(
        h.pages.RequestedUrls(),
        ElementsAre(ResultsUrl(u"a", 0), c.scheme + shops[0].ShopUrl, c.scheme + shops[1].ShopUrl));
    EXPECT_THAT(h.Column(&ShopRecord::ShopUrl), ElementsAre(shops[0].ShopUrl, shops[1].ShopUrl));
    EXPECT_THAT(h.Column(&ShopRecord::Contact), ElementsAre(shops[0].Contact, shops[1].Contact));
    ASSERT_EQ(h.window.results.Count(), 2);
    EXPECT_EQ(h.window.results.ShopAddress(1), c.scheme + shops[1].ShopUrl);
  }
}

// The URLs keep the filters the run started with.
TEST(HarvestRunTest, StatusLineShowsTheFiltersAsTheyStandWhenWritten) {
  Harness h;
  h.ServeResults(u"a", 0, Shops(u"a", 2));
  h.ServeResults(u"a", 1, Shops(u"b", 1));
  // The hook runs after the line has been recorded, so the first line still shows the old filters
  // and the second one is the first to show the new.
  h.window.onStatusLine = [&](const std::u16string&) {
    h.window.shopType = u"皇冠店";
    h.window.region = u"上海";
  };
  h.Start(u"a", 2);

  const std::vector<std::u16string> lines = h.EntryStatusLines();
  // Two shops and one shop, each page with its trailing entry, make 3 + 2 = 5 lines. Index 3 is
  // therefore the first entry of the second page.
  ASSERT_EQ(lines.size(), 5u) << "each page ends with its trailing segment";
  EXPECT_EQ(lines[0], EntryLine(1, 1, u"a:店a1", u"a"));
  EXPECT_EQ(lines[1], EntryLine(1, 2, u"a:店a2", u"a", u"皇冠店 上海 不限"));
  EXPECT_EQ(lines[3], EntryLine(2, 1, u"a:店b1", u"a", u"皇冠店 上海 不限"));
  // The requests before this one are the first results page and its two shops. The URL still has
  // the blank filters although the window's texts have changed by now.
  EXPECT_EQ(h.pages.RequestedUrls().at(3), ResultsUrl(u"a", 1));
}

TEST(HarvestRunTest, ResultsPagesGoToTheHarvestsSearchEndpoint) {
  Harness h;
  const std::u16string endpoint = u"https://other.test:8443";
  const std::u16string query = u"/search?initiative_id=staobaoz_20150624&q=a&app=shopsearch&fs=1&&";
  const std::u16string pages[] = {endpoint + query + u"loc=&goodrate=&s=0",
                                  endpoint + query + u"loc=&goodrate=&s=20"};
  // An empty body holds no entries, so the two results pages are the only requests.
  for (const std::u16string& url : pages)
    h.pages.Serve(url, u"");
  SearchSettings settings = h.Settings(u"a", 2);
  settings.SearchEndpoint = endpoint;
  h.run.Start(settings);

  EXPECT_THAT(h.pages.RequestedUrls(), ElementsAre(pages[0], pages[1]));
  EXPECT_THAT(h.window.boxes, ElementsAre(u"任务完成。"));
}

// The choice by priority, over one page holding every kind of shop: with a
// contact, without one, with a failing page, without an address, without a
// Wangwang ID. Rows are numbered without gaps.
TEST(HarvestRunTest, PriorityDecidesWhichShopsBecomeRows) {
  struct Case {
    ContactPriority priority;
    std::vector<std::u16string> titles;
    std::vector<std::u16string> contacts;
  };
  // Of the six shops, PhoneFirst keeps those whose page gave a contact: a1, a5 and a6.
  // WangwangFirst keeps those with a Wangwang ID and an address, even when the contact is missing
  // or the page failed: a1, a2, a3 and a6. Shop a4 has no address and becomes a row under neither.
  const Case cases[] = {
      {ContactPriority::PhoneFirst,
       {u"a:店a1", u"a:店a5", u"a:店a6"},
       {u"tel-wwa1", u"tel-a5", u"tel-wwa6"}},
      {ContactPriority::WangwangFirst,
       {u"a:店a1", u"a:店a2", u"a:店a3", u"a:店a6"},
       {u"tel-wwa1", u"", u"", u"tel-wwa6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority == ContactPriority::PhoneFirst ? "PhoneFirst" : "WangwangFirst");
    Harness h;
    std::vector<GeneratedShop> shops = Shops(u"a", 6);
    shops[3].ShopUrl.clear();
    shops[4].WangwangId.clear();
    h.ServeResults(u"a", 0, shops);
    // These three answers replace the ones that ServeResults gave for the same URLs: a page
    // without a contact, a failing page, and a contact for the shop whose Wangwang ID was cleared.
    h.pages.Serve(ShopPageUrl(shops[1]), ShopPage(u""));
    h.pages.Fail(ShopPageUrl(shops[2]), u"HTTP/1.1 404 Not Found");
    h.pages.Serve(ShopPageUrl(shops[4]), ShopPage(u"tel-a5"));
    h.window.priority = c.priority;
    h.Start(u"a", 1);

    EXPECT_EQ(h.Column(&ShopRecord::ShopTitle), c.titles);
    EXPECT_EQ(h.Column(&ShopRecord::Contact), c.contacts);
    std::vector<std::u16string> numbers;
    for (size_t n = 1; n <= c.titles.size(); ++n) {
      numbers.push_back(DecimalText(static_cast<int>(n)));
    }
    EXPECT_EQ(h.Column(&ShopRecord::RowNumber), numbers);
    // Shops passed over use up no number, so the next index is one more than the rows: 4 in the
    // first case and 5 in the second.
    EXPECT_EQ(h.run.NextRowIndex(), static_cast<int>(numbers.size()) + 1);
    EXPECT_EQ(h.pages.Requests().size(), 6u) << "the shop without an address is not fetched";
    // Six shops and the trailing entry. An entry that gives no row pauses like the others.
    EXPECT_EQ(h.window.pauses.size(), 7u);
  }
}

TEST(HarvestRunTest, PriorityIsReadAnewForEveryEntry) {
  Harness h;
  std::vector<GeneratedShop> shops = Shops(u"a", 2);
  h.ServeResults(u"a", 0, shops);
  h.pages.Serve(ShopPageUrl(shops[1]), ShopPage(u""));
  h.window.onStatusLine = [&](const std::u16string&) {
    // True while the second entry's line is written, as the window records the line before it
    // calls the hook. Shop a2 has no contact and becomes a row only if the run reads the priority
    // after this point.
    if (h.window.statusLines.size() == 2) {
      h.window.priority = ContactPriority::WangwangFirst;
    }
  };
  h.Start(u"a", 1);

  EXPECT_THAT(h.Column(&ShopRecord::ShopTitle), ElementsAre(u"a:店a1", u"a:店a2"));
}

// Reads UTF-16 in little-endian order and expects the byte order mark FF FE, which it leaves out
// of the text.
std::u16string ReadUtf16File(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::u16string text;
  // Starts after the mark and ignores an odd last byte. The low byte comes first: 97 5E gives
  // U+5E97, 店. The casts to unsigned char keep bytes from 80 up from being widened as negative
  // numbers.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return text;
}

// For text with bare line feeds only. A CR LF in the input would come out as CR CR LF.
std::u16string WithCrLf(const std::u16string& text) {
  std::u16string result;
  for (char16_t c : text) {
    if (c == u'\n') {
      result += u'\r';
    }
    result += c;
  }
  return result;
}

TEST(HarvestRunTest, PageDumpHoldsTheLastShopPageFetched) {
  Harness h;
  const std::vector<GeneratedShop> shops = Shops(u"a", 3);
  h.ServeResults(u"a", 0, shops);
  // A page of line feeds only, as WithCrLf expects.
  GeneratedShop withoutContact;
  withoutContact.Id = 1;
  withoutContact.Title = u"the second";
  const std::u16string second = GenerateShopPage(withoutContact);
  h.pages.Serve(ShopPageUrl(shops[1]), second);
  // The third shop's page fails, so the dump must still hold the second one. A failed fetch does
  // not overwrite it.
  h.pages.Fail(ShopPageUrl(shops[2]), u"HTTP/1.1 404 Not Found");
  h.Start(u"a", 1);

  EXPECT_EQ(ReadUtf16File(h.folder / u8"店铺.html"), WithCrLf(second));
}

// The dump is for the user to look at; a folder that cannot take it must not
// cost the contacts.
TEST(HarvestRunTest, ContactIsReadWhenThePageDumpCannotBeWritten) {
  Harness h;
  // A directory with the dump's name takes its place, so the file cannot be opened for writing.
  std::filesystem::create_directory(h.folder / u8"店铺.html");
  h.ServeResults(u"a", 0, Shops(u"a", 2));
  h.Start(u"a", 1);

  EXPECT_THAT(h.Column(&ShopRecord::Contact), ElementsAre(u"tel-wwa1", u"tel-wwa2"));
  EXPECT_THAT(h.window.boxes, ElementsAre(u"任务完成。"));
}

TEST(HarvestRunTest, StopDuringTheFirstOfThreePagesStillFetchesTheRest) {
  Harness h;
  const std::vector<GeneratedShop> shops = Shops(u"a", 3);
  for (int page = 0; page < 3; ++page) {
    h.ServeResults(u"a", page, shops);
  }
  // The hook runs while a page is being fetched, which is when a user could press stop. Here that
  // is the fetch of the second of three shops.
  h.pages.whileWaiting = [&](const std::u16string& url) {
    if (url == ShopPageUrl(shops[1])) {
      h.run.Stop();
    }
  };
  h.Start(u"a", 3);

  // The entry in progress is carried through, with its row and its pause, and the third shop is
  // not fetched. The two remaining results pages are still requested, but no entry on them is
  // handled. The run then reports completion as usual.
  EXPECT_THAT(h.pages.RequestedUrls(),
              ElementsAre(ResultsUrl(u"a", 0), ShopPageUrl(shops[0]), ShopPageUrl(shops[1]),
                          ResultsUrl(u"a", 1), ResultsUrl(u"a", 2)));
  EXPECT_THAT(h.Column(&ShopRecord::ShopTitle), ElementsAre(u"a:店a1", u"a:店a2"));
  EXPECT_EQ(h.window.pauses.size(), 2u);
  EXPECT_EQ(h.window.statusLines.back(), u"任务完成");
  EXPECT_THAT(h.window.boxes, ElementsAre(u"任务完成。"));
  EXPECT_FALSE(h.run.SearchRunning());
}

TEST(HarvestRunTest, FailedResultsPageEndsTheRunWithItsRowsKept) {
  Harness h;
  h.ServeResults(u"a", 0, Shops(u"a", 2));
  h.pages.Fail(ResultsUrl(u"a", 1), u"HTTP/1.1 500 Internal Server Error");
  h.ServeResults(u"a", 2, Shops(u"c", 1));

  try {
    h.Start(u"a", 3);
    ADD_FAILURE() << "the failure of the results page did not reach the caller";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(), u"HTTP/1.1 500 Internal Server Error");
  }
  EXPECT_THAT(h.Column(&ShopRecord::ShopTitle), ElementsAre(u"a:店a1", u"a:店a2"));
  // The third page was served but never requested, so the failure ended the run instead of passing
  // over one page.
  EXPECT_EQ(h.pages.Requests().back().url, ResultsUrl(u"a", 1));
  EXPECT_TRUE(h.window.boxes.empty());
  // The last line is the trailing entry of the first page. There is no completion line and no box.
  EXPECT_EQ(h.window.statusLines.back(), EntryLine(1, 3, u"a:", u"a"));
  EXPECT_EQ(h.run.NextRowIndex(), 3);
  // A failed run leaves the search flag set but is no longer in progress, so these two are
  // separate states.
  EXPECT_TRUE(h.run.SearchRunning());
  EXPECT_FALSE(h.run.InProgress());
}

TEST(HarvestRunTest, PagesGoKeywordByKeywordAndRowsNumberOn) {
  Harness h;
  for (const std::u16string keyword : {u"a", u"b"}) {
    for (int page = 0; page < 2; ++page) {
      // The shop names carry keyword and page, as in b0-1, so the rows below show which results
      // page each came from.
      h.ServeResults(keyword, page, Shops(keyword + DecimalText(page) + u"-", 1));
    }
  }
  h.Start(u"a|b", 2);

  std::vector<std::u16string> resultsPages;
  for (const std::u16string& url : h.pages.RequestedUrls()) {
    // Shop pages have hosts of their own, so the endpoint's prefix picks out the results pages.
    if (url.starts_with(u"http://market.test/")) {
      resultsPages.push_back(url);
    }
  }
  EXPECT_THAT(resultsPages, ElementsAre(ResultsUrl(u"a", 0), ResultsUrl(u"a", 1),
                                        ResultsUrl(u"b", 0), ResultsUrl(u"b", 1)));
  EXPECT_THAT(h.Column(&ShopRecord::ShopTitle),
              ElementsAre(u"a:店a0-1", u"a:店a1-1", u"b:店b0-1", u"b:店b1-1"));
  EXPECT_THAT(h.Column(&ShopRecord::RowNumber), ElementsAre(u"1", u"2", u"3", u"4"));
}

TEST(HarvestRunTest, EveryRequestCarriesTheUserAgent) {
  Harness h;
  for (const std::u16string keyword : {u"a", u"b"}) {
    for (int page = 0; page < 2; ++page) {
      h.ServeResults(keyword, page, Shops(keyword + DecimalText(page) + u"-", 2));
    }
  }
  h.Start(u"a|b", 2);

  // Four results pages and two shop pages from each.
  ASSERT_EQ(h.pages.Requests().size(), 12u);
  for (const MemoryPageSource::Request& request : h.pages.Requests()) {
    EXPECT_EQ(request.userAgent, kUserAgent) << ToUtf8(request.url);
  }
}

TEST(HarvestRunTest, FiltersReadAtTheStartShapeTheUrls) {
  Harness h;
  // The expected text is written out to pin the escaping. Keyword and region are UTF-8 bytes in
  // percent form, so 连 is %E8%BF%9E, and commas are %2C. The crown shop type fills the place that
  // is empty under the start-up filters, and 98%以上 becomes 9800%2C.
  const std::u16string url =
      u"http://market.test/search?initiative_id=staobaoz_20150624&q=%E8%BF%9E%E8%A1%A3%E8%A3%99"
      u"&app=shopsearch&fs=1&isb=0&ratesum=11%2C15&loc=%E5%8C%97%E4%BA%AC&goodrate=9800%2C&s=";
  h.pages.Serve(url + u"0", u"");
  h.pages.Serve(url + u"20", u"");
  h.window.shopType = u"皇冠店";
  h.window.region = u"北京";
  h.window.ratingThreshold = u"98%以上";
  h.Start(u"连衣裙", 2);

  EXPECT_THAT(h.pages.RequestedUrls(), ElementsAre(url + u"0", url + u"20"));
  EXPECT_THAT(h.window.boxes, ElementsAre(u"任务完成。"));
}

TEST(HarvestRunTest, EmptyKeywordListRequestsNothingAndCompletes) {
  Harness h;
  h.window.results.Append(OldRow(), u"http://");
  // A keyword text of spaces alone holds no keyword. The old rows are cleared all the same, and
  // completion is reported.
  h.Start(u"   ", 3);

  EXPECT_TRUE(h.pages.Requests().empty());
  EXPECT_EQ(h.window.results.Count(), 0);
  EXPECT_THAT(h.window.statusLines, ElementsAre(u"任务完成"));
  EXPECT_THAT(h.window.boxes, ElementsAre(u"任务完成。"));
}

TEST(HarvestRunTest, EmptyFilterRefusesTheStartAfterClearingTheList) {
  Harness h;
  h.window.results.Append(OldRow(), u"http://");
  // Shop type and region are both empty, but only the first is asked for. The list has been
  // cleared and the flag set before the check refuses, so SearchRunning is true although no run
  // follows.
  h.window.shopType = u"";
  h.window.region = u"";
  h.Start(u"a", 3);

  EXPECT_THAT(h.window.boxes, ElementsAre(u"请选择店铺类型"));
  EXPECT_EQ(h.window.results.Count(), 0);
  EXPECT_TRUE(h.run.SearchRunning());
  EXPECT_TRUE(h.pages.Requests().empty());
  EXPECT_TRUE(h.window.statusLines.empty());
}

TEST(HarvestRunTest, StartDuringARunIsIgnored) {
  Harness h;
  const std::vector<GeneratedShop> shops = Shops(u"a", 2);
  h.ServeResults(u"a", 0, shops);
  h.pages.whileWaiting = [&](const std::u16string& url) {
    EXPECT_TRUE(h.run.InProgress());
    if (url == ShopPageUrl(shops[0])) {
      // A start from inside a fetch, as a second click would give. It returns at once, without
      // clearing the list, requesting anything or adding a box of its own.
      h.run.Start(h.Settings(u"a", 1));
    }
  };
  h.Start(u"a", 1);

  EXPECT_EQ(h.pages.Requests().size(), 3u);
  EXPECT_THAT(h.Column(&ShopRecord::RowNumber), ElementsAre(u"1", u"2"));
  EXPECT_THAT(h.window.boxes, ElementsAre(u"任务完成。"));
  EXPECT_FALSE(h.run.InProgress());
}

TEST(HarvestRunTest, RowThatCannotBeBroughtIntoViewStaysAndIsReported) {
  Harness h;
  h.ServeResults(u"a", 0, Shops(u"a", 2));
  // Fails for the first row only, after it has been appended.
  h.window.onMakeLastRowVisible = [&] {
    if (h.window.results.Count() == 1) {
      throw Failure(u"列表不可用");
    }
  };
  h.Start(u"a", 1);

  EXPECT_THAT(h.Column(&ShopRecord::RowNumber), ElementsAre(u"1", u"2"));
  // The failure is shown in a box of its own and the entry goes on to its pause, unlike a failure
  // that reaches the guard around the entry. So there are three pauses: two shops and the trailing
  // entry.
  EXPECT_THAT(h.window.boxes, ElementsAre(u"异常:列表不可用", u"任务完成。"));
  EXPECT_EQ(h.window.pauses.size(), 3u);
}

TEST(HarvestRunTest, FailureInsideAnEntryAbandonsOnlyThatEntry) {
  Harness h;
  const std::vector<GeneratedShop> shops = Shops(u"a", 2);
  h.ServeResults(u"a", 0, shops);
  // The first entry breaks before its shop page is fetched. The entry after it goes on and gets
  // row number 1, as the broken one used none.
  h.window.onStatusLine = [&](const std::u16string& line) {
    if (line == EntryLine(1, 1, u"a:店a1", u"a")) {
      throw Failure(u"broken");
    }
  };
  h.Start(u"a", 1);

  EXPECT_THAT(h.pages.RequestedUrls(), ElementsAre(ResultsUrl(u"a", 0), ShopPageUrl(shops[1])));
  EXPECT_THAT(h.Column(&ShopRecord::ShopTitle), ElementsAre(u"a:店a2"));
  EXPECT_THAT(h.Column(&ShopRecord::RowNumber), ElementsAre(u"1"));
  EXPECT_EQ(h.window.pauses.size(), 2u) << "the broken entry skips its pause";
}

// Only the system's failures are swallowed inside an entry; a programming error,
// in the shop-page fetch or anywhere else in the entry, leaves the run for the
// window's handling of uncaught failures, with the rows so far kept.
TEST(HarvestRunTest, ProgrammingErrorInsideAnEntryLeavesTheRun) {
  // The same error is thrown from two places, both during the second entry, so the expected state
  // is the same: one row, next index 2 and no box.
  const std::vector<GeneratedShop> shops = Shops(u"a", 3);
  for (const bool inShopFetch : {true, false}) {
    SCOPED_TRACE(inShopFetch ? "in the shop-page fetch" : "in the status line");
    Harness h;
    h.ServeResults(u"a", 0, shops);
    if (inShopFetch) {
      h.pages.whileWaiting = [&](const std::u16string& url) {
        if (url == ShopPageUrl(shops[1]))
          throw std::logic_error("second Get during a fetch");
      };
    } else {
      h.window.onStatusLine = [&](const std::u16string& line) {
        if (line == EntryLine(1, 2, u"a:店a2", u"a"))
          throw std::logic_error("second Get during a fetch");
      };
    }
    EXPECT_THROW(h.Start(u"a", 1), std::logic_error);

    EXPECT_THAT(h.Column(&ShopRecord::ShopTitle), ElementsAre(u"a:店a1"));
    EXPECT_TRUE(h.window.boxes.empty());
    EXPECT_EQ(h.run.NextRowIndex(), 2);
  }
}

// A run abandoned while a shop page is fetched ends there: that entry gives no
// row, nothing more is requested, and no completion is reported.
TEST(HarvestRunTest, AnAbandonedFetchEndsTheRunWithoutItsEntry) {
  Harness h;
  const std::vector<GeneratedShop> shops = Shops(u"a", 3);
  h.ServeResults(u"a", 0, shops);
  h.ServeResults(u"a", 1, Shops(u"b", 1));
  h.pages.whileWaiting = [&](const std::u16string& url) {
    if (url == ShopPageUrl(shops[1]))
      throw HarvestAbandoned();
  };
  EXPECT_THROW(h.Start(u"a", 2), HarvestAbandoned);

  EXPECT_THAT(h.pages.RequestedUrls(),
              ElementsAre(ResultsUrl(u"a", 0), ShopPageUrl(shops[0]), ShopPageUrl(shops[1])));
  EXPECT_THAT(h.Column(&ShopRecord::ShopTitle), ElementsAre(u"a:店a1"));
  // Only the first entry got as far as its pause. The abandonment is caught neither by the guard
  // around the entry nor by the loop over the pages.
  EXPECT_EQ(h.window.pauses.size(), 1u);
  EXPECT_THAT(h.window.statusLines, testing::Not(testing::Contains(u"任务完成")));
  EXPECT_TRUE(h.window.boxes.empty());
}

TEST(HarvestRunTest, EveryStartSetsTheFlagAndNumbersFromOne) {
  Harness h;
  // Stop is allowed with no run in progress, and twice over. It leaves the flag down, and the next
  // start must raise it again.
  h.run.Stop();
  h.run.Stop();
  EXPECT_FALSE(h.run.SearchRunning());
  h.ServeResults(u"a", 0, Shops(u"a", 2));

  // The second start clears the rows of the first and numbers from 1 again, so the column is the
  // same both times.
  for (int run = 0; run < 2; ++run) {
    h.Start(u"a", 1);
    EXPECT_TRUE(h.run.SearchRunning()) << "the end of a run leaves the flag set";
    EXPECT_THAT(h.Column(&ShopRecord::RowNumber), ElementsAre(u"1", u"2"));
  }
}

// What the run tells, in one list with the requests and pauses it makes, so
// that the order of the calls shows against the work they report.
struct ToldRun : HarvestObserver {
  Harness h;
  std::vector<std::string> told;

  // The hooks capture this, so a ToldRun must stay where it was built. A test that sets one of
  // these hooks again replaces it and loses its words from the list.
  ToldRun() {
    h.run.AddObserver(*this);
    h.pages.whileWaiting = [this](const std::u16string& url) {
      // Twelve characters after the scheme are enough to tell the requests apart: "market.test/"
      // for a results page and "a1.shop.test" for a shop with a one-digit number.
      told.push_back("get " + ToUtf8(url.substr(url.find(u"://") + 3, 12)));
    };
    h.window.onStatusLine = [this](const std::u16string& line) {
      if (line != u"任务完成")
        told.push_back("status");
    };
    h.window.onPause = [this] { told.push_back("pause"); };
  }
  void PageBegun(const PagePlace& page, const std::u16string& url) override {
    // Holds for runs over the keywords a and b only, in that order. The URL told must be the one
    // that is requested.
    EXPECT_EQ(url, ResultsUrl(page.KeywordIndex == 0 ? u"a" : u"b", page.PageIndex));
    told.push_back("begun " + Place(page));
  }
  void PageCut(const PagePlace& page, int entriesToHandle) override {
    told.push_back("cut " + Place(page) + " " + std::to_string(entriesToHandle));
  }
  void EntryHandled(const HandledEntry& entry) override {
    // An entry without a row ends in "none". The trailing entry has an empty address, which leaves
    // two spaces in a row, as in "handled 0/0 3  none".
    told.push_back("handled " + Place(entry.Place) + " " + ToUtf8(entry.ShopUrl) + " " +
                   (entry.Row ? ToUtf8(entry.Row->RowNumber + u" " + entry.Row->ShopTitle)
                              : std::string("none")));
  }
  void PageFinished(const PagePlace& page) override { told.push_back("finished " + Place(page)); }

  static std::string Place(const PagePlace& page) {
    // Keyword and page count from 0, while the entry number added by the other overload counts
    // from 1.
    return std::to_string(page.KeywordIndex) + "/" + std::to_string(page.PageIndex);
  }
  static std::string Place(const EntryPlace& entry) {
    return Place(entry.Page) + " " + std::to_string(entry.EntryNumber);
  }
};

TEST(HarvestRunTest, TellsEachPageAndEntryAsItIsDone) {
  ToldRun r;
  std::vector<GeneratedShop> shops = Shops(u"a", 2);
  r.h.ServeResults(u"a", 0, shops);
  r.h.pages.Serve(ShopPageUrl(shops[1]), ShopPage(u""));
  // A page without shops is cut into no entries at all, not even a trailing one, and is finished
  // straight away.
  r.h.pages.Serve(ResultsUrl(u"a", 1), u"<html>请登录</html>");
  r.h.ServeResults(u"b", 0, Shops(u"b", 1));
  // The last page fails after it has begun, so the list ends with its request and has neither cut
  // nor finished for it.
  r.h.pages.Fail(ResultsUrl(u"b", 1), u"HTTP/1.1 500 Internal Server Error");
  r.h.window.onMakeLastRowVisible = [&] { r.told.push_back("row"); };
  EXPECT_THROW(r.h.Start(u"a|b", 2), Failure);

  // A row is brought into view before its entry is told, and the pause comes after that. Shop a2
  // has no contact, so under PhoneFirst it is told with "none". The second keyword's row goes on
  // with number 2.
  EXPECT_THAT(r.told,
              ElementsAre("begun 0/0", "get market.test/", "cut 0/0 3",    //
                          "status", "get a1.shop.test", "row",             //
                          "handled 0/0 1 a1.shop.test 1 a:店a1", "pause",  //
                          "status", "get a2.shop.test", "handled 0/0 2 a2.shop.test none", "pause",
                          "status", "handled 0/0 3  none", "pause", "finished 0/0",      //
                          "begun 0/1", "get market.test/", "cut 0/1 0", "finished 0/1",  //
                          "begun 1/0", "get market.test/", "cut 1/0 2",                  //
                          "status", "get b1.shop.test", "row",                           //
                          "handled 1/0 1 b1.shop.test 2 b:店b1", "pause",                //
                          "status", "handled 1/0 2  none", "pause", "finished 1/0", "begun 1/1",
                          "get market.test/"));
  EXPECT_EQ(r.h.window.pauses.size(), 5u);
}

TEST(HarvestRunTest, StopAndBrokenEntriesAreToldAsTheyEnd) {
  ToldRun r;
  const std::vector<GeneratedShop> shops = Shops(u"a", 3);
  r.h.ServeResults(u"a", 0, shops);
  r.h.ServeResults(u"a", 1, shops);
  // Replaces the hook that lists "status", and the line below the lambda drops the one that lists
  // requests, so only observer calls and pauses remain. The first entry fails and the second one
  // stops the run.
  r.h.window.onStatusLine = [&](const std::u16string& line) {
    if (line == EntryLine(1, 1, u"a:店a1", u"a"))
      throw Failure(u"broken");
    if (line == EntryLine(1, 2, u"a:店a2", u"a"))
      r.h.run.Stop();
  };
  r.h.pages.whileWaiting = nullptr;
  r.h.Start(u"a", 2);

  // The broken entry is still told, with no row and no pause. The entry that called Stop is
  // completed. The second page is begun and cut, but none of its entries is handled and it is not
  // finished.
  EXPECT_THAT(r.told, ElementsAre("begun 0/0", "cut 0/0 4", "handled 0/0 1 a1.shop.test none",
                                  "handled 0/0 2 a2.shop.test 1 a:店a2", "pause",  //
                                  "begun 0/1", "cut 0/1 4"))
      << "a stopped page is not finished";
  EXPECT_EQ(r.h.window.pauses.size(), 1u) << "the broken entry has no pause";
}

// A plan that has seen part of the harvest before: the pages, entries and
// shops it names are skipped. Every call is listed, with what it records.
struct KnownPlan : HarvestPlan {
  // What the plan claims was done in earlier runs. The sets use the same indexes as the run, so an
  // entry is known by its place and a shop by its address, wherever it is listed.
  std::set<PagePlace> finished;
  std::set<EntryPlace> handled;
  std::set<std::u16string> shops;
  int firstRow = 1;
  // Whether a shop whose page fails for the moment is left for a later run instead of being
  // recorded without a contact.
  bool leaves = false;
  std::vector<std::string> asked;

  int FirstRowIndex() override { return firstRow; }
  bool TakesPage(const PagePlace& page) override {
    asked.push_back("page " + ToldRun::Place(page));
    return !finished.contains(page);
  }
  void PageFetched(const PagePlace& page) override {
    asked.push_back("fetched " + ToldRun::Place(page));
  }
  bool HandledBefore(const EntryPlace& entry) override {
    asked.push_back("entry " + ToldRun::Place(entry));
    return handled.contains(entry);
  }
  bool TakesShop(const EntryPlace& entry, const std::u16string& shopUrl) override {
    asked.push_back("shop " + ToldRun::Place(entry) + " " + ToUtf8(shopUrl));
    return !shops.contains(shopUrl);
  }
  bool LeavesUnavailableShops() override { return leaves; }
  // The run sets finishesPage on the record that completes the page, so that a plan can store both
  // in one step. FinishPage and HoldBackPage are for pages that end without such a record.
  void RecordEntry(const HandledEntry& entry, bool finishesPage) override {
    asked.push_back("record " + ToldRun::Place(entry.Place) + " " + ToUtf8(entry.ShopUrl) + " " +
                    (entry.Row ? ToUtf8(entry.Row->RowNumber + u" " + entry.Row->ShopTitle)
                               : std::string("none")) +
                    (finishesPage ? " finishes" : ""));
  }
  void LeaveEntry(const HandledEntry& entry) override {
    asked.push_back("leave " + ToldRun::Place(entry.Place) + " " + ToUtf8(entry.ShopUrl));
  }
  void FinishPage(const PagePlace& page) override {
    asked.push_back("finish " + ToldRun::Place(page));
  }
  void HoldBackPage(const PagePlace& page) override {
    asked.push_back("hold back " + ToldRun::Place(page));
  }
};

TEST(HarvestRunTest, APlanSkipsWhatWasDoneBeforeWithoutARequest) {
  ToldRun r;
  KnownPlan plan;
  // One case of each kind: the whole first page is done, the first entry of the second page is
  // handled, and the shop at a3.shop.test is known from elsewhere. Numbering is to go on from 7.
  plan.finished = {{0, 0}};
  plan.handled = {{{0, 1}, 1}};
  plan.shops = {u"a3.shop.test"};
  plan.firstRow = 7;
  r.h.run.SetPlan(plan);
  const std::vector<GeneratedShop> shops = Shops(u"a", 4);
  r.h.ServeResults(u"a", 0, shops);
  r.h.ServeResults(u"a", 1, shops);
  r.h.Start(u"a", 2);

  // A finished page is asked about and then dropped. Of an entry handled before, the run asks
  // nothing further. Entry 5 has no address, so TakesShop is not called for it, and its record
  // finishes the page.
  EXPECT_THAT(
      plan.asked,
      ElementsAre("page 0/0", "page 0/1", "fetched 0/1", "entry 0/1 1", "entry 0/1 2",
                  "shop 0/1 2 a2.shop.test", "record 0/1 2 a2.shop.test 7 a:店a2", "entry 0/1 3",
                  "shop 0/1 3 a3.shop.test", "record 0/1 3 a3.shop.test none", "entry 0/1 4",
                  "shop 0/1 4 a4.shop.test", "record 0/1 4 a4.shop.test 8 a:店a4", "entry 0/1 5",
                  "record 0/1 5  none finishes"));
  // The entry handled before leaves no trace here. The known shop a3 still gets its status line
  // and pause, but no request and no row. That makes four pauses, for entries 2 to 5.
  EXPECT_THAT(r.told,
              ElementsAre("begun 0/1", "get market.test/", "cut 0/1 5",  //
                          "status", "get a2.shop.test", "handled 0/1 2 a2.shop.test 7 a:店a2",
                          "pause", "status", "handled 0/1 3 a3.shop.test none", "pause",  //
                          "status", "get a4.shop.test", "handled 0/1 4 a4.shop.test 8 a:店a4",
                          "pause", "status", "handled 0/1 5  none", "pause", "finished 0/1"));
  EXPECT_THAT(r.h.Column(&ShopRecord::RowNumber), ElementsAre(u"7", u"8"));
  EXPECT_EQ(r.h.window.pauses.size(), 4u) << "the skipped shop's entry still pauses";
  EXPECT_EQ(r.h.run.NextRowIndex(), 9);
}

// The run decides which entries of a page it handles and when a page is
// finished, and tells the plan: the first 20 entries, the 20th finishing its
// page; a page whose last entry was handled before finished at its end; a page
// without entries, or with an entry left for a later run, held back.
TEST(HarvestRunTest, ThePlanIsToldWhichEntriesFinishOrHoldBackTheirPage) {
  ToldRun r;
  KnownPlan plan;
  plan.leaves = true;
  // Entry 3 of the second page is its trailing entry, since that page lists two shops. As the
  // page's last entry is skipped, no record can finish it and the run has to call FinishPage.
  plan.handled = {{{0, 1}, 3}};
  r.h.run.SetPlan(plan);
  r.h.ServeResults(u"a", 0, Shops(u"a", 22));
  r.h.ServeResults(u"a", 1, Shops(u"b", 2));
  r.h.pages.Serve(ResultsUrl(u"a", 2), u"<html>请登录</html>");
  r.h.ServeResults(u"a", 3, Shops(u"d", 2));
  // Replaces ToldRun's hook, so requests are not listed in this test. A PassingFailure, unlike the
  // 404 elsewhere, makes an entry one to be left when the plan says so.
  r.h.pages.whileWaiting = [](const std::u16string& url) {
    if (url == u"http://d1.shop.test")
      throw PassingFailure(u"HTTP/1.1 503 Service Unavailable");
  };
  r.h.Start(u"a", 4);

  std::vector<std::string> recorded;
  for (const std::string& call : plan.asked) {
    // Drops the questions and keeps what the run reports to the plan.
    if (!call.starts_with("page ") && !call.starts_with("entry ") && !call.starts_with("shop "))
      recorded.push_back(call);
  }
  std::vector<std::string> expected = {"fetched 0/0"};
  for (int n = 1; n <= 20; ++n) {
    const std::string shop = "a" + std::to_string(n) + ".shop.test";
    // Row number and entry number are the same on the first page, as every shop there gives a row.
    // Only the 20th record finishes the page, although 22 shops are listed.
    expected.push_back("record 0/0 " + std::to_string(n) + " " + shop + " " + std::to_string(n) +
                       " a:店a" + std::to_string(n) + (n == 20 ? " finishes" : ""));
  }
  // The third page has no entries and is held back. On the fourth, entry 1 is left, so the record
  // of the trailing entry does not finish the page and it is held back as well. The entry that was
  // left used no row number, so d2 gets 23.
  for (const char* call :
       {"fetched 0/1", "record 0/1 1 b1.shop.test 21 a:店b1", "record 0/1 2 b2.shop.test 22 a:店b2",
        "finish 0/1", "fetched 0/2", "hold back 0/2", "fetched 0/3", "leave 0/3 1 d1.shop.test",
        "record 0/3 2 d2.shop.test 23 a:店d2", "record 0/3 3  none", "hold back 0/3"})
    expected.push_back(call);
  EXPECT_EQ(recorded, expected);
  EXPECT_THAT(plan.asked, testing::Not(testing::Contains("entry 0/0 21")));
  EXPECT_THAT(r.told, testing::Contains("cut 0/0 20")) << "the observers are told the 20 too";
}

// A plan that gives pages of its own choosing, as a shared journal does: the
// run requests exactly those, in the plan's order, each with its keyword and
// offset, and tells the plan the harvest's size at every pass.
TEST(HarvestRunTest, ARunRequestsThePagesItsPlanGivesInThePlansOrder) {
  struct GivenPages : HarvestPlan {
    std::vector<PagePlace> pages;
    std::vector<std::pair<int, int>> passes;
    void BeginPass(int keywordCount, int pageCount) override {
      passes.emplace_back(keywordCount, pageCount);
    }
    // An empty answer ends the pass. This plan gives each page once and takes it off its list.
    std::optional<PagePlace> NextPage() override {
      if (pages.empty())
        return std::nullopt;
      const PagePlace page = pages.front();
      pages.erase(pages.begin());
      return page;
    }
  };
  Harness h;
  GivenPages plan;
  // The last page of the second keyword comes before the first page of the first, an order that
  // the run would not choose by itself.
  plan.pages = {{1, 2}, {0, 0}};
  h.run.SetPlan(plan);
  h.ServeResults(u"b", 2, Shops(u"b", 1));
  h.ServeResults(u"a", 0, Shops(u"a", 1));
  h.Start(u"a|b", 3);
  EXPECT_THAT(h.pages.RequestedUrls(),
              ElementsAre(ResultsUrl(u"b", 2), ShopPageUrl(Shops(u"b", 1)[0]), ResultsUrl(u"a", 0),
                          ShopPageUrl(Shops(u"a", 1)[0])));
  EXPECT_THAT(plan.passes, ElementsAre(std::pair(2, 3)));
  // The plan has no pages left. The second start still opens a pass with it, then ends without a
  // request, so the total stays at four.
  h.Start(u"a|b", 3);
  EXPECT_EQ(plan.passes.size(), 2u);
  EXPECT_EQ(h.pages.RequestedUrls().size(), 4u) << "a pass with no page requests nothing";
}

// A plan or an observer that fails ends the run as a failed results page
// does; the entry's guard does not swallow it.
TEST(HarvestRunTest, AFailingPlanOrObserverEndsTheRun) {
  // Names who fails: an observer told of an entry, or the plan when asked about a page, asked
  // about a shop or given a record.
  enum class Failing { Observer, PagePlan, ShopPlan, RecordingPlan };
  struct FailingObserver : HarvestObserver {
    void EntryHandled(const HandledEntry& entry) override {
      if (entry.Place.EntryNumber == 2)
        throw Failure(u"disk full");
    }
  };
  struct FailingPlan : HarvestPlan {
    Failing failing = Failing::PagePlan;
    bool TakesPage(const PagePlace& page) override {
      if (failing == Failing::PagePlan && page.PageIndex == 1)
        throw Failure(u"harvest failed elsewhere");
      return true;
    }
    bool TakesShop(const EntryPlace&, const std::u16string& shopUrl) override {
      if (failing == Failing::ShopPlan && shopUrl == u"a2.shop.test")
        throw Failure(u"database gone");
      return true;
    }
    void RecordEntry(const HandledEntry& entry, bool) override {
      if (failing == Failing::RecordingPlan && entry.Place.EntryNumber == 2)
        throw Failure(u"journal full");
    }
  };
  struct Case {
    Failing failing;
    std::u16string message;
    int rows;
    std::size_t pauses;
  };
  // The counts show how far the run got. Observer and recording plan fail on entry 2 after its row
  // is in the list but before its pause: 2 rows, 1 pause. The page plan fails after a whole page
  // of three shops and a trailing entry: 3 rows, 4 pauses. The shop plan fails before a2 is
  // fetched: 1 row, 1 pause.
  for (const Case& c : {Case{Failing::Observer, u"disk full", 2, 1},
                        Case{Failing::PagePlan, u"harvest failed elsewhere", 3, 4},
                        Case{Failing::ShopPlan, u"database gone", 1, 1},
                        Case{Failing::RecordingPlan, u"journal full", 2, 1}}) {
    SCOPED_TRACE(ToUtf8(c.message));
    Harness h;
    FailingObserver observer;
    FailingPlan plan;
    plan.failing = c.failing;
    // Only one of the two is attached, so the failure can come from nowhere else.
    if (c.failing == Failing::Observer)
      h.run.AddObserver(observer);
    else
      h.run.SetPlan(plan);
    h.ServeResults(u"a", 0, Shops(u"a", 3));
    h.ServeResults(u"a", 1, Shops(u"a", 3));
    try {
      h.Start(u"a", 2);
      ADD_FAILURE() << "the run went on";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Message(), c.message);
    }
    EXPECT_EQ(h.window.results.Count(), c.rows);
    EXPECT_EQ(h.window.pauses.size(), c.pauses);
    EXPECT_TRUE(h.window.boxes.empty());
  }
}

}  // namespace
}  // namespace velkor::test
