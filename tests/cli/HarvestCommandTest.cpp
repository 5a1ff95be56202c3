#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "HarvestCommand.h"
#include "Program.h"
#include "cli/PrintableText.h"
#include "platform/AsciiText.h"
#include "platform/Utf.h"
#include "support/MarketPages.h"
#include "support/OtherUser.h"
#include "support/RequestGate.h"
#include "support/ScriptedServer.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "support/TextLines.h"
#include "support/WorkbookReadBack.h"

namespace velkor::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using Rows = CsvRows;

constexpr int kShopsPerPage = 5;           // one shop page of each kind
constexpr std::size_t kShopsHandled = 20;  // the entries a harvest handles on a page
// The markup after the last shop makes one more entry, without a shop.
constexpr int kEntriesPerPage = kShopsPerPage + 1;
// The second line of a usage error, line end included. Lines gives its lines without their ends,
// so the comparison adds one back.
constexpr char kHint[] = "Try 'velkor-harvest --help' for more information.\n";

// A test that needs one search to fail passes that keyword here; the others leave the default.
StandInMarketplace::Options MarketplaceOptions(std::u16string failingKeyword = {}) {
  StandInMarketplace::Options options;
  options.shopsPerPage = kShopsPerPage;
  options.failingKeyword = std::move(failingKeyword);
  return options;
}

// The exported texts of the rows the served pages give under the phone
// priority: the shops handled whose pages gave a contact, in order.
Rows ServedRows(const StandInMarketplace& marketplace,
                const std::vector<std::pair<std::u16string, int>>& pages) {
  Rows rows;
  // A page index counts from 0, while --pages gives a number of pages: a run with "--pages 1"
  // matches the single index 0 for each keyword.
  for (const auto& [keyword, pageIndex] : pages) {
    const std::vector<ServedShop> shops = marketplace.ServedShops(keyword, pageIndex);
    // The cap matters for pages longer than 20 shops. A page of kShopsPerPage shops is gone
    // through to its end.
    for (std::size_t i = 0; i < std::min(shops.size(), kShopsHandled); ++i) {
      const GeneratedShop& shop = shops[i].shop;
      // A shop without a contact gives no row, so row numbers and shop numbers differ. The fields
      // follow the order of Captions, and the title is led by its keyword and a colon.
      if (!shop.Contact.empty())
        rows.push_back({ToUtf8(keyword + u":" + shop.Title), ToUtf8(shop.WangwangId),
                        ToUtf8(shop.Address), ToUtf8(shop.Sales), ToUtf8(shop.Contact),
                        ToUtf8(shop.MainBusiness), ToUtf8(shop.ShopUrl)});
    }
  }
  return rows;
}

// velkor-harvest against a stand-in marketplace, in a folder of its own.
class HarvestCommandTest : public ::testing::Test {
 protected:
  // The name is relative to folder_, where the program also runs, so "--output rows.csv" and
  // ReadCsv("rows.csv") mean the same file.
  Rows ReadCsv(const std::string& name) const { return ReadCsvWithPython(folder_ / name); }

  // The first row of an exported CSV. The order matters beyond this list: ServedRows fills its
  // rows to match, and tests reach the title as column 0 and the sales as column 3.
  static const std::vector<std::string>& Captions() {
    static const std::vector<std::string> captions = {
        "店铺ID",      "旺旺ID", "地址", "销量", "(单击销量排序)手机号", "主营(双击打开店铺网页)",
        "店铺网页地址"};
    return captions;
  }

  // The working directory of the programs started here. GoogleTest makes a new fixture for each
  // test, so a check that rows.csv does not exist cannot meet a file left by another test.
  TempDir folder_;
};

TEST_F(HarvestCommandTest, CsvHoldsTheCaptionsThenTheRowsAndStatusLinesGoToStandardError) {
  const StandInMarketplace marketplace(MarketplaceOptions());
  // The bar separates two keywords within one argument, and --pages counts for each of them, so
  // this run reads two results pages.
  Program run(HarvestCommand(marketplace, {"--pages", "1", "--output", "rows.csv", "连衣裙|T恤"}),
              folder_.Path());
  ASSERT_EQ(run.Wait(), 0) << run.StandardError();

  const std::string bytes = ReadFileBytes(folder_ / "rows.csv");
  // The three bytes are the UTF-8 byte order mark. They are checked on the raw file because a CSV
  // reader may drop them.
  EXPECT_THAT(bytes, StartsWith("\xEF\xBB\xBF"
                                "店铺ID,旺旺ID,地址,销量,"));
  // The first LF must be the second half of the first CR LF. With bare LF ends the right side is
  // npos + 1, which wraps to 0, and the check fails.
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "lines end with CR LF";
  Rows expected = {Captions()};
  const Rows served = ServedRows(marketplace, {{u"连衣裙", 0}, {u"T恤", 0}});
  // Two keywords with three such shops each make 6. The fixed number keeps the comparison below
  // from passing on an empty or shortened list.
  EXPECT_EQ(served.size(), 6u) << "three of five shop pages give a contact";
  expected.insert(expected.end(), served.begin(), served.end());
  EXPECT_EQ(ReadCsv("rows.csv"), expected);

  // Not on a terminal: one status line per entry, then the completion line and box.
  const std::vector<std::string> lines = Lines(run.StandardError());
  // Two keywords of 6 entries give 12 status lines, and the two completion lines make 14. The
  // assertion also guards the indexing below.
  ASSERT_EQ(lines.size(), 2u * kEntriesPerPage + 2) << run.StandardError();
  EXPECT_THAT(lines[0], StartsWith("正在搜索第1页 第1个店铺 -连衣裙:"));
  EXPECT_THAT(lines[0], HasSubstr("    当前关键词:连衣裙 搜索设置:不限 所有地区 不限"));
  EXPECT_THAT(lines[kEntriesPerPage], StartsWith("正在搜索第1页 第1个店铺 -T恤:"));
  EXPECT_EQ(lines[lines.size() - 2], "任务完成");
  EXPECT_EQ(lines.back(), "任务完成。");

  // "-" writes the same bytes to standard output.
  Program toStandardOutput(HarvestCommand(marketplace, {"--pages=1", "--output=-", "连衣裙|T恤"}),
                           folder_.Path());
  ASSERT_EQ(toStandardOutput.Wait(), 0) << toStandardOutput.StandardError();
  EXPECT_EQ(toStandardOutput.StandardOutput(), bytes);
}

// At a terminal a stop signal means now. Either the program waits in a fetch
// that the stand-in holds unanswered (the third shop's page), or the signal
// comes whenever the run is after the second shop's request. The fetch under
// way is given up, its entry gives no row, no request starts later than a
// second after the signal, and the rows so far are written.
TEST_F(HarvestCommandTest, AStopSignalAbandonsTheRunAtOnceAndWritesTheRowsSoFar) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a signal to the Wine process is no console event "
                    "(StopRequestsWindowsTest calls the handler)";
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t kHeldRequest = 4;  // the results page, then three shops' pages
  const struct {
    int signal;
    int status;
    bool held;
  } cases[] = {{SIGINT, 130, true}, {SIGTERM, 143, true}, {SIGINT, 130, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.signal << (c.held ? " while a fetch waits" : ""));
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    RequestGate gate(c.held ? kHeldRequest : 0);
    StandInMarketplace::Options options = MarketplaceOptions();
    options.onRequest = [&](const std::string&) {
      {
        const std::lock_guard lock(mutex);
        arrivals.push_back(Clock::now());
      }
      gate.Pass();
    };
    const StandInMarketplace marketplace(options);
    Program run(HarvestCommand(marketplace, {"--pages", "3", "--output", "rows.csv", "女装"}),
                folder_.Path());
    ASSERT_TRUE(marketplace.AwaitRequests(c.held ? kHeldRequest : 3));
    const Clock::time_point signalled = Clock::now();
    run.Signal(c.signal);
    const int status = run.Wait();
    gate.Release();
    ASSERT_EQ(status, c.status) << run.StandardError();

    for (const Clock::time_point arrival : arrivals)
      EXPECT_LE(arrival, signalled + std::chrono::seconds(1)) << "a request after the signal";
    const Rows rows = ReadCsv("rows.csv");
    const Rows served = ServedRows(marketplace, {{u"女装", 0}});
    ASSERT_EQ(served.size(), 3u) << "the first three shops give a contact";
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], Captions());
    const std::size_t kept = c.held ? 2 : rows.size() - 1;
    ASSERT_LE(kept, served.size());
    EXPECT_EQ(Rows(rows.begin() + 1, rows.end()), Rows(served.begin(), served.begin() + kept))
        << "the rows of the shops before the abandoned one";
    EXPECT_THAT(Lines(run.StandardError()), testing::Not(testing::Contains("任务完成。")));
  }
}

// A SIGTERM that comes with the SIGINT: whichever is handled second ends the
// program at once, before it writes anything.
TEST_F(HarvestCommandTest, ASecondSignalEndsTheProgramAtOnceWithoutWriting) {
  const StandInMarketplace marketplace(MarketplaceOptions());
  Program run(HarvestCommand(marketplace, {"--pages", "3", "--output", "rows.csv", "女装"}),
              folder_.Path());
  // The results page and the first shop's page have been asked for, so the signals meet a harvest
  // under way and not a program still starting.
  ASSERT_TRUE(marketplace.AwaitRequests(2));
  // Stopped, the program takes both signals before it runs on.
  run.Signal(SIGSTOP);
  // Both signals stay pending while the process is stopped. Sent to a running program, the first
  // could end it before the second arrives, and the rows would be written.
  run.Signal(SIGINT);
  run.Signal(SIGTERM);
  run.Signal(SIGCONT);
  // Either status is right, because the order in which the two pending signals are taken is not
  // fixed.
  EXPECT_THAT(run.Wait(), testing::AnyOf(130, 143));
  // A single signal writes the rows so far; here the missing file shows that the second one cut
  // that short.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "rows.csv"));
}

TEST_F(HarvestCommandTest, AFailedResultsPageEndsTheRunWith1AndKeepsTheRows) {
  const StandInMarketplace marketplace(MarketplaceOptions(u"坏"));
  // The failing keyword stands between two good ones, to show both that the rows before it are
  // kept and that the search does not go on to the one after it.
  Program run(HarvestCommand(marketplace, {"--pages", "1", "--output", "rows.csv", "女装|坏|T恤"}),
              folder_.Path());
  ASSERT_EQ(run.Wait(), 1) << run.StandardError();

  Rows expected = {Captions()};
  // Just the first keyword's page: a row of the third keyword would make the comparison fail.
  const Rows served = ServedRows(marketplace, {{u"女装", 0}});
  expected.insert(expected.end(), served.begin(), served.end());
  EXPECT_EQ(ReadCsv("rows.csv"), expected);
  const std::vector<std::string> lines = Lines(run.StandardError());
  // The last line is the error and carries the HTTP status of the failed page.
  EXPECT_THAT(lines.back(), HasSubstr("500"));
  EXPECT_THAT(lines, testing::Not(testing::Contains("任务完成。")));
}

// Printed text has no control characters, but a socket error's message keeps
// its two lines.
TEST_F(HarvestCommandTest, ASocketErrorIsPrintedOnTwoLines) {
  Program run({VELKOR_HARVEST, "--search-endpoint", "http://127.0.0.1:1", "--pages", "1",
               "--retry-waits", "0", "--output", "rows.csv", "女装"},
              folder_.Path());
  ASSERT_EQ(run.Wait(), 1);
  // A refused connection passes: it is asked four times more before it fails.
  const std::string waiting = "Waiting 0 s before asking again (Connection refused.)";
  EXPECT_THAT(Lines(run.StandardError()),
              ElementsAre(waiting, waiting, waiting, waiting, "Socket Error # 10061",
                          "Connection refused."));
}

// One results page of shops with the given sales texts, each shop's page
// giving the same contact.
class SalesMarketplace {
 public:
  // The server starts before the pages exist, because the shops' links need its address. The texts
  // must not be empty, since the shop page is made from the first shop.
  explicit SalesMarketplace(const std::vector<std::u16string>& sales)
      : server_([this](ScriptedConnection& connection) { Serve(connection); }) {
    std::vector<GeneratedShop> shops;
    for (std::size_t i = 0; i < sales.size(); ++i) {
      const std::u16string number = DecimalText(static_cast<int>(i) + 1);
      shops.push_back({.Title = u"店" + number,
                       .WangwangId = u"ww" + number,
                       .Sales = sales[i],
                       .MainBusiness = u"女装",
                       .ShopUrl = FromUtf8(server_.Url("/shop/").substr(7)) + number,
                       .Address = u"浙江 杭州",
                       .Contact = u"13800000000"});
    }
    MarketPageOptions options;
    options.Keyword = u"女装";
    // The server is already running, so the pages are written under the same mutex that Serve
    // holds while it reads them.
    const std::lock_guard lock(mutex_);
    resultsPage_ = ToUtf8(ResultsPageOf(shops, options));
    shopPage_ = ToUtf8(GenerateShopPage(shops.front()));
  }

  // Url ends in a slash, and velkor-harvest refuses an endpoint with one, so the last character is
  // dropped.
  std::string SearchEndpoint() const { return server_.Url().substr(0, server_.Url().size() - 1); }

 private:
  // The lock is held for as long as the connection lasts, so a second connection gets no answer
  // until the first has ended. The loop stops when ReadRequest gives no further request.
  void Serve(ScriptedConnection& connection) {
    const std::lock_guard lock(mutex_);
    while (const std::optional<std::string> head = connection.ReadRequest()) {
      // A request that is not a search gets the shop page, whatever its path, so the number in a
      // shop's link has no effect on the answer.
      connection.Send(HttpResponse("HTTP/1.1 200 OK", {"Content-Type: text/html; charset=utf-8"},
                                   head->starts_with("GET /search?") ? resultsPage_ : shopPage_));
    }
  }

  std::mutex mutex_;
  std::string resultsPage_;
  std::string shopPage_;
  ScriptedServer server_;  // last: it stops before the pages go
};

// A sales text that the rules reject leaves the rows in harvest order, never
// half-sorted, and the run fails; the rows are written either way.
TEST_F(HarvestCommandTest, SortBySalesFailsOnARejectedSalesTextAndKeepsTheHarvestOrder) {
  // The first case shows a descending order by number: compared as texts, "9" would come before
  // "30". In the second, exchanging 1 and 9 and then stopping would leave 9 first, so "1" in front
  // proves that the harvest order was kept.
  const struct {
    std::vector<std::u16string> sales;
    std::vector<std::string> written;
    int status;
  } cases[] = {
      {{u"1", u"9", u"30"}, {"30", "9", "1"}, 0},
      // The sort exchanges the first two rows before it meets "1.2万".
      {{u"1", u"9", u"1.2万"}, {"1", "9", "1.2万"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const SalesMarketplace marketplace(c.sales);
    Program run({VELKOR_HARVEST, "--search-endpoint", marketplace.SearchEndpoint(), "--pages", "1",
                 "--sort-by-sales", "--output", "rows.csv", "女装"},
                folder_.Path());
    ASSERT_EQ(run.Wait(), c.status) << run.StandardError();
    std::vector<std::string> written;
    // Column 3 is the sales text. The captions come along as the first row and are removed
    // afterwards.
    for (const std::vector<std::string>& row : ReadCsv("rows.csv"))
      written.push_back(row.at(3));
    written.erase(written.begin());  // the captions
    EXPECT_EQ(written, c.written);
    const std::vector<std::string> lines = Lines(run.StandardError());
    // One comparison for both cases: the message must be the last line when the status is 1 and
    // must not be when it is 0.
    EXPECT_EQ(lines.back() == "'1.2万' is not a valid integer value.", c.status == 1)
        << run.StandardError();
  }
}

// A signed-in session carried over in a cookie file: its cookie goes with the
// first request, a secure one never over http, and the file stays as it was.
// A malformed line refuses the file before any request, naming its number and
// nothing of its content.
TEST_F(HarvestCommandTest, ACookieFileSignsInTheFirstRequestAndAMalformedOneIsRefused) {
  // The tab-separated fields are domain, subdomain flag, path, secure flag, expiry, name and
  // value. The third line is a cookie despite its "#", since the HttpOnly prefix marks one, and
  // its TRUE in the fourth field makes it secure.
  const std::string session =
      "# Netscape HTTP Cookie File\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsignedIn\n"
      "#HttpOnly_127.0.0.1\tFALSE\t/\tTRUE\t0\tsec\thttpsOnly\n";
  WriteFileBytes(folder_ / "session.txt", session);
  const StandInMarketplace marketplace(MarketplaceOptions());
  Program run(HarvestCommand(marketplace, {"--cookies", "session.txt", "--pages", "1", "--output",
                                           "rows.csv", "女装"}),
              folder_.Path());
  ASSERT_EQ(run.Wait(), 0) << run.StandardError();
  const std::vector<std::string> log = marketplace.Log();
  ASSERT_FALSE(log.empty());
  // The line ends on both sides make this the whole header, so no other cookie went with sid.
  EXPECT_THAT(log[0], HasSubstr("\r\nCookie: sid=signedIn\r\n"));
  for (const std::string& request : log)
    EXPECT_THAT(request, Not(HasSubstr("httpsOnly")));
  EXPECT_THAT(run.StandardError(), Not(HasSubstr("signedIn")));
  // The program read the file without writing cookies back to it.
  EXPECT_EQ(ReadFileBytes(folder_ / "session.txt"), session);

  // Counted before the refused run, so that an unchanged count afterwards shows that it sent
  // nothing.
  const std::size_t requests = log.size();
  WriteFileBytes(folder_ / "broken.txt",
                 session + "127.0.0.1\tFALSE\t/\tFALSE\tsoon\tk\tsecretValue\n");
  Program refused(
      HarvestCommand(marketplace, {"--cookies", "broken.txt", "--output", "rows.csv", "女装"}),
      folder_.Path());
  EXPECT_EQ(refused.Wait(), 2);
  EXPECT_THAT(refused.StandardError(), HasSubstr("line 4"));
  EXPECT_THAT(refused.StandardError(), Not(HasSubstr("secretValue")));
  EXPECT_EQ(marketplace.Log().size(), requests);
}

TEST_F(HarvestCommandTest, UsageErrorsEndWith2BeforeAnyRequest) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: Windows words the system's reasons its own way";
  std::ofstream(folder_ / "keywords.doc") << "女装\n";
  std::filesystem::create_directory(folder_ / "folder.csv");
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"女装"}, "velkor-harvest: missing --output FILE"},
      {{"--output", "rows.csv"}, "velkor-harvest: missing keyword list"},
      {{"--output", "rows.csv", "女装", "T恤"}, "velkor-harvest: unexpected argument 'T恤'"},
      {{"--output", "rows.csv", "--colour", "女装"}, "velkor-harvest: unrecognized option"},
      {{"--output", "rows.csv", "女装", "--pages"}, "velkor-harvest: option '--pages' requires"},
      {{"--output", "rows.csv", "--pages", "0", "女装"}, "velkor-harvest: 请输入有效的页数"},
      {{"--output", "rows.csv", "--pages", "2x", "女装"}, "velkor-harvest: 请输入有效的页数"},
      // Several faults: the keyword list goes first, then the page count, the
      // filters, the output, and the search endpoint last; the last --pages holds.
      {{"--output", "rows.csv", "--pages", "0"}, "velkor-harvest: missing keyword list"},
      {{"--output", "rows.txt", "--pages", "0", "--shop-type", "天猫", "女装"},
       "velkor-harvest: 请输入有效的页数"},
      {{"--output", "rows.txt", "--shop-type", "天猫", "女装"}, "velkor-harvest: 请选择店铺类型"},
      {{"--pages", "0", "--pages", "2", "--search-endpoint", "http://127.0.0.1:1/", "女装"},
       "velkor-harvest: missing --output FILE"},
      {{"--output", "rows.csv", "--pages", "0", "--pages", "2", "--search-endpoint",
        "http://127.0.0.1:1/", "女装"},
       "velkor-harvest: the search endpoint must end after the host"},
      {{"--output", "rows.csv", "--shop-type", "天猫", "女装"}, "velkor-harvest: 请选择店铺类型"},
      {{"--output", "rows.csv", "--region", "", "女装"}, "velkor-harvest: 请选择地区"},
      {{"--output", "rows.csv", "--region", "火星", "女装"}, "velkor-harvest: 请选择地区"},
      {{"--output", "rows.csv", "--rating", "95%以上", "女装"}, "velkor-harvest: 请选择好评率"},
      {{"--output", "rows.csv", "--priority", "qq", "女装"}, "velkor-harvest: --priority must be"},
      {{"--output", "rows.txt", "女装"}, "velkor-harvest: --output must name"},
      {{"--output", "missing/rows.csv", "女装"}, "velkor-harvest: cannot write 'missing/rows.csv'"},
      {{"--output", "folder.csv", "女装"},
       "velkor-harvest: cannot write 'folder.csv': Is a directory"},
      {{"--output", "rows.csv", "--keyword-file", "keywords.doc"},
       "velkor-harvest: 这不是文本文件"},
      {{"--output", "rows.csv", "--keyword-file", "none.txt"},
       "velkor-harvest: Cannot open file \"none.txt\""},
      {{"--output", "rows.csv", "--keyword-file", "keywords.doc", "女装"},
       "velkor-harvest: give either a keyword list or --keyword-file"},
      {{"--output", "rows.csv", "--search-endpoint", "http://127.0.0.1:1/", "女装"},
       "velkor-harvest: the search endpoint must end after the host"},
      {{"--output", "rows.csv", "--journal", "h.journal", "--claim-expiry", "60", "女装"},
       "velkor-harvest: --claim-expiry needs a --journal shared in PostgreSQL"},
      {{"--output", "rows.csv", "--journal", "postgresql://127.0.0.1:1/h", "--claim-expiry", "0",
        "女装"},
       "velkor-harvest: --claim-expiry must be a whole number of seconds above 0"},
  };
  const StandInMarketplace marketplace(MarketplaceOptions());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Program run(HarvestCommand(marketplace, c.arguments), folder_.Path());
    EXPECT_EQ(run.Wait(), 2);
    const std::vector<std::string> lines = Lines(run.StandardError());
    ASSERT_EQ(lines.size(), 2u) << run.StandardError();
    EXPECT_THAT(lines[0], StartsWith(c.reason));
    EXPECT_EQ(lines[1] + "\n", kHint);
    EXPECT_THAT(run.StandardOutput(), IsEmpty());
  }
  EXPECT_THAT(marketplace.Log(), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "rows.csv"));
}

// In a folder where only a file's owner may replace it, as /tmp, a name that
// another user holds could not take the rows at the end of the harvest: it is
// refused before the first request.
TEST_F(HarvestCommandTest, AnOutputNameThatAnotherUserHoldsInAStickyFolderIsRefusedAtStart) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: another Unix user";
  // Root may replace any file, so root runs the program as another user; an
  // ordinary user has another user make the folder and the file.
  const bool root = geteuid() == 0;
  const std::filesystem::path shared =
      root ? OtherUser::SharedFolder(folder_.Path()) : folder_ / "theirs";
  if (root) {
    std::ofstream(shared / "rows.csv") << "theirs";
    std::filesystem::permissions(shared / "rows.csv", std::filesystem::perms::all);
  } else {
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::all);
    ASSERT_TRUE(
        OtherUser::Run("mkdir -m 1777 theirs && echo theirs > theirs/rows.csv", folder_.Path()));
  }
  const StandInMarketplace marketplace(MarketplaceOptions());
  const std::vector<std::string> command = HarvestCommand(
      marketplace, {"--pages", "1", "--output", (shared / "rows.csv").string(), "女装"});
  Program run(root ? OtherUser::Command(command) : command, folder_.Path());
  EXPECT_EQ(run.Wait(), 2);
  EXPECT_EQ(run.StandardError(), "velkor-harvest: cannot write '" + (shared / "rows.csv").string() +
                                     "': it is another user's in a folder where only a file's "
                                     "owner may replace it\n" +
                                     kHint);
  EXPECT_THAT(marketplace.Log(), IsEmpty());
  if (!root)
    OtherUser::Run("rm -r theirs", folder_.Path());
}

TEST_F(HarvestCommandTest, AKeywordFileIsReadAsTheWindowImportsIt) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: Windows reads the file in code page 936 (WindowsHarvestTest reads "
                    "one in it)";
  std::ofstream(folder_ / "keywords.TXT", std::ios::binary) << "连衣裙\r\nT恤";
  const StandInMarketplace marketplace(MarketplaceOptions());
  Program run(HarvestCommand(marketplace, {"--pages", "1", "--keyword-file", "keywords.TXT",
                                           "--output", "rows.csv"}),
              folder_.Path());
  ASSERT_EQ(run.Wait(), 0) << run.StandardError();
  Rows expected = {Captions()};
  const Rows served = ServedRows(marketplace, {{u"连衣裙", 0}, {u"T恤", 0}});
  expected.insert(expected.end(), served.begin(), served.end());
  EXPECT_EQ(ReadCsv("rows.csv"), expected);
}

TEST_F(HarvestCommandTest, TheCsvDefusesFormulasUnlessRawCsvIsGiven) {
  // A keyword begins every title that the rows show.
  const StandInMarketplace marketplace(MarketplaceOptions());
  // The same harvest runs twice, once into a file with the defusing on and once raw to standard
  // output, so the two results differ by the apostrophes alone.
  Program defused(
      HarvestCommand(marketplace, {"--pages", "1", "--output", "rows.csv", "=SUM(1+1)"}),
      folder_.Path());
  ASSERT_EQ(defused.Wait(), 0) << defused.StandardError();
  Program raw(
      HarvestCommand(marketplace, {"--pages", "1", "--raw-csv", "--output", "-", "=SUM(1+1)"}),
      folder_.Path());
  ASSERT_EQ(raw.Wait(), 0) << raw.StandardError();

  Rows expected = {Captions()};
  const Rows served = ServedRows(marketplace, {{u"=SUM(1+1)", 0}});
  ASSERT_FALSE(served.empty());
  expected.insert(expected.end(), served.begin(), served.end());
  // Saved to a file so that both results go through the same CSV reader.
  std::ofstream(folder_ / "raw.csv", std::ios::binary) << raw.StandardOutput();
  EXPECT_EQ(ReadCsv("raw.csv"), expected);
  // Done after the raw comparison, which needs the texts unchanged. Row 0 holds the captions and
  // is skipped; "=SUM(1+1):" at the start of a title becomes "'=SUM(1+1):".
  for (std::size_t row = 1; row < expected.size(); ++row)
    expected[row][0].insert(expected[row][0].begin(), '\'');
  EXPECT_EQ(ReadCsv("rows.csv"), expected);
}

TEST_F(HarvestCommandTest, OnATerminalOneLineIsRedrawnAndEndsWithTheSummary) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a Unix terminal is no Windows console";
  const StandInMarketplace marketplace(MarketplaceOptions());
  std::vector<std::string> command = {"/usr/bin/python3", VELKOR_TEST_SOURCE "/run_in_pty.py"};
  for (std::string& argument :
       HarvestCommand(marketplace, {"--pages", "2", "--output", "rows.csv", "女装"}))
    command.push_back(std::move(argument));
  Program run(command, folder_.Path());
  ASSERT_EQ(run.Wait(), 0) << run.StandardError();

  const std::string shown = run.StandardOutput();
  std::vector<std::string> drawn;
  for (std::size_t at = shown.find("\r["); at != std::string::npos; at = shown.find("\r[", at + 1))
    drawn.push_back(shown.substr(at + 1, shown.find("\x1b[K", at) - at - 1));
  ASSERT_GE(drawn.size(), 4u) << shown;
  EXPECT_THAT(drawn.front(), StartsWith("[------------------------]   0%"));
  EXPECT_THAT(drawn[drawn.size() / 2], HasSubstr("keyword 1/1 女装  page "));
  EXPECT_THAT(drawn.back(), HasSubstr("%  keyword 1/1 女装  page 2/2  6 rows  00:0"));
  for (std::size_t i = 1; i < drawn.size(); ++i)
    EXPECT_GE(drawn[i].substr(27, 4), drawn[i - 1].substr(27, 4)) << "the bar never goes back";
  EXPECT_THAT(shown, testing::Not(HasSubstr("正在搜索")));
  // The terminal turns each line end into CR LF.
  EXPECT_THAT(shown, HasSubstr("\r\x1b[K任务完成。\r\n"));
  EXPECT_THAT(shown, testing::MatchesRegex(
                         ".*\r\x1b\\[KDone: 6 rows from 2 of 2 results pages in 00:0[0-9]\r\n"));
}

// Against a marketplace that misbehaves in every way it lists, the harvest
// keeps exactly the rows of the well-behaved shops, among them one whose
// title holds control characters and escape sequences, unchanged in the file,
// and two whose texts are formulas.
// Standard error shows none of those characters.
// Wine's Winsock ends a connection its peer resets as an orderly close (recv
// gives 0, not WSAECONNRESET), so there the page reset half-way is closed
// early, a failure that does not pass: asked once, and the run completes.
TEST_F(HarvestCommandTest, AHostileMarketplaceGivesTheWellBehavedShopsAndNoControlCharacters) {
  StandInMarketplace::Options options;
  options.hostile = true;
  const StandInMarketplace marketplace(options);
  Program run(HarvestCommand(marketplace, {"--pages", "1", "--retry-waits", "0.01", "--output",
                                           "rows.csv", "女装"}),
              folder_.Path());
  // The page reset half-way is the one whose failure passes: asked five times,
  // it leaves the run completed but for that shop.
  ASSERT_EQ(run.Wait(), kHarvestUnderWine ? 0 : 4) << run.StandardError();

  Rows expected = {Captions()};
  const Rows served = ServedRows(marketplace, {{u"女装", 0}});
  EXPECT_EQ(served.size(), 13u) << "seven hostile pages and six ordinary ones give a contact";
  EXPECT_TRUE(std::ranges::any_of(served, [](const std::vector<std::string>& row) {
    return row[0].find('\x1b') != row[0].npos;
  })) << "a title with escape sequences among them";
  expected.insert(expected.end(), served.begin(), served.end());
  // The shops with formula texts count as well-behaved; only the CSV puts an
  // apostrophe before those texts.
  int defused = 0;
  for (std::vector<std::string>& row : expected) {
    for (std::string& field : row) {
      if (field == ToUtf8(kFormulaContact) || field == ToUtf8(kFormulaAddress)) {
        field.insert(field.begin(), '\'');
        ++defused;
      }
    }
  }
  EXPECT_EQ(defused, 2);
  EXPECT_EQ(ReadCsv("rows.csv"), expected);

  const std::string shown = run.StandardError();
  const std::size_t waits = kHarvestUnderWine ? 0 : 4;
  const std::size_t unavailable = kHarvestUnderWine ? 0 : 1;
  EXPECT_EQ(Lines(shown).size(), kShopsHandled + 2 + waits + unavailable) << shown;
  EXPECT_EQ(shown.find("\nvelkor-harvest: completed, except 1 shops whose pages could not "
                       "be fetched for now\n") != std::string::npos,
            unavailable == 1);
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_TRUE(std::ranges::none_of(shown, [](unsigned char c) {
    return (c < 0x20 && c != '\n') || c == 0x7F;
  })) << "no control character but the line ends";
}

// "--output -" on a terminal: the hostile title's escape sequences and every
// other control or format character in a field are U+FFFD, as on standard
// error; the CSV's own line ends stay (the terminal makes each LF CR LF). The
// rows of a journal, which go out one at a time, too.
TEST_F(HarvestCommandTest, AStandardOutputThatIsATerminalGetsNoControlCharacterInAField) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a Unix terminal is no Windows console";
  StandInMarketplace::Options options;
  options.hostile = true;
  const StandInMarketplace marketplace(options);
  Rows expected = {Captions()};
  for (std::vector<std::string>& row : ServedRows(marketplace, {{u"女装", 0}})) {
    for (std::string& field : row) {
      field = PrintableText(FromUtf8(field));
      if (field == ToUtf8(kFormulaContact) || field == ToUtf8(kFormulaAddress))
        field.insert(field.begin(), '\'');
    }
    expected.push_back(row);
  }
  // Both at once, each in a folder of its own: a hostile harvest takes a while.
  const std::vector<std::vector<std::string>> journals = {{}, {"--journal", "rows.journal"}};
  std::vector<std::unique_ptr<Program>> runs;
  for (const std::vector<std::string>& journal : journals) {
    std::vector<std::string> arguments = {"--pages",  "1", "--retry-waits", "0.01",
                                          "--output", "-", "女装"};
    arguments.insert(arguments.begin(), journal.begin(), journal.end());
    std::vector<std::string> command = {"/usr/bin/python3", VELKOR_TEST_SOURCE "/run_in_pty.py"};
    for (std::string& argument : HarvestCommand(marketplace, arguments))
      command.push_back(std::move(argument));
    const std::filesystem::path folder = folder_.Path() / std::to_string(runs.size());
    std::filesystem::create_directory(folder);
    runs.push_back(std::make_unique<Program>(command, folder));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(journals[i].empty() ? "without a journal" : "with a journal");
    Program& run = *runs[i];
    // Completed but for the shop whose page is reset half-way every time.
    ASSERT_EQ(run.Wait(), 4) << run.StandardError();

    const std::string shown = run.StandardOutput();
    const std::size_t begin = shown.find("\xEF\xBB\xBF");
    ASSERT_NE(begin, std::string::npos) << shown;
    // Standard error's next line, the one on the unavailable shop, ends it.
    const std::size_t end = shown.find("velkor-harvest: completed, except", begin);
    ASSERT_NE(end, std::string::npos) << shown;
    std::string csv = shown.substr(begin + 3, end - begin - 3);
    EXPECT_EQ(csv.find('\x1b'), std::string::npos) << csv;
    EXPECT_TRUE(std::ranges::none_of(csv, [](unsigned char c) {
      return (c < 0x20 && c != '\r' && c != '\n') || c == 0x7F;
    })) << "no control character but the line ends";
    for (std::size_t at = csv.find("\r\r\n"); at != std::string::npos; at = csv.find("\r\r\n", at))
      csv.replace(at, 3, "\r\n");
    EXPECT_EQ(ParseCsv(csv), expected);
  }
}

TEST_F(HarvestCommandTest, HelpAndVersionFollowGnuConventions) {
  Program help({VELKOR_HARVEST, "--help"}, folder_.Path());
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_THAT(help.StandardOutput(), StartsWith("Usage: velkor-harvest [OPTION]... --output FILE"));
  for (const char* option :
       {"--keyword-file", "--pages", "--shop-type", "--region", "--rating", "--list-filters",
        "--priority", "--output", "--sort-by-sales", "--raw-csv", "--search-endpoint", "--cookies",
        "--journal", "--unique", "--retry-waits", "--max-wait", "--help", "--version"})
    EXPECT_THAT(help.StandardOutput(), HasSubstr(std::string("\n  ") + option + " ")) << option;
  Program version({VELKOR_HARVEST, "--version"}, folder_.Path());
  EXPECT_EQ(version.Wait(), 0);
  EXPECT_EQ(version.StandardOutput(), "velkor-harvest (Velkor) " VELKOR_VERSION "\n");
}

}  // namespace
}  // namespace velkor::test
