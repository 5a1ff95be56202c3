#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "net/CookieFile.h"
#include "platform/AsciiText.h"
#include "support/CurrentDirectory.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "ui/QtText.h"
#include "ui/Unit1.h"

namespace velkor::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr int kShopsPerPage = 5;  // one shop page of each kind
// A hostile marketplace lists this many shops on a page; a harvest handles 20.
constexpr std::size_t kHostileShopsPerPage = 1000;
constexpr std::size_t kShopsHandled = 20;

StandInMarketplace::Options MarketplaceOptions(int port = 0) {
  StandInMarketplace::Options options;
  options.port = port;
  options.shopsPerPage = kShopsPerPage;
  return options;
}

StandInMarketplace::Options HostileMarketplaceOptions() {
  StandInMarketplace::Options options;
  options.hostile = true;
  return options;
}

// Short, so that the hostile marketplace's stalls end soon.
FetcherSettings ShortReadTimeOut() {
  FetcherSettings settings;
  settings.ReadTimeout = std::chrono::milliseconds(2000);
  return settings;
}

// Short, so that the stalls and resets asked again end soon.
RetrySettings ShortRetryWaits() {
  RetrySettings settings;
  settings.Waits = {std::chrono::milliseconds(10), std::chrono::milliseconds(20)};
  return settings;
}

// The request line's target.
std::string TargetOf(const std::string& head) {
  const std::size_t start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

// Runs an action at every turn of the window's message pump until it says it
// is done; while the harvest runs, that is while a fetch waits.
class WhileFetching {
 public:
  explicit WhileFetching(std::function<bool()> action) : action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (action_())
        timer_.stop();
    });
    timer_.start(0);
  }

 private:
  std::function<bool()> action_;
  QTimer timer_;
};

// What the window needs before it is made: a folder of its own for the page
// dump, and the stand-in marketplace that it searches.
struct HarvestSurroundings {
  explicit HarvestSurroundings(const StandInMarketplace::Options& options)
      : servedPerPage_(options.hostile ? kHostileShopsPerPage : kShopsPerPage) {
    marketplace_.emplace(options);
  }

  TempDir folder_;
  CurrentDirectory here_{folder_.Path()};
  std::optional<StandInMarketplace> marketplace_;
  std::size_t servedPerPage_;
};

// The real window searching the stand-in marketplace over 127.0.0.1.
class HarvestWindowTest : protected HarvestSurroundings, public WindowTest {
 protected:
  HarvestWindowTest() : HarvestWindowTest(MarketplaceOptions(), {}) {}
  HarvestWindowTest(const StandInMarketplace::Options& options, FetcherSettings fetcher,
                    RetrySettings retry = {})
      : HarvestSurroundings(options),
        WindowTest(MarketSettings{marketplace_->SearchEndpoint(), u"taobao.com"},
                   std::move(fetcher), std::move(retry)) {}

  // Chinese comes in through the input method, as a user types it.
  void TypeSearch(const QString& keywords, const QString& pageCount) {
    QLineEdit* list = Find<QLineEdit>("Edit1");
    list->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(keywords);
    QApplication::sendEvent(list, &typed);
    QLineEdit* pages = Find<QLineEdit>("Edit2");
    pages->selectAll();
    QTest::keyClicks(pages, pageCount);
  }

  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

  QString StatusLine() { return Find<QStatusBar>("StatusBar1")->currentMessage(); }

  std::vector<ShopRecord> Rows() {
    std::vector<ShopRecord> rows;
    for (int i = 0; i < form_.Results().Count(); ++i)
      rows.push_back(form_.Results().GetRow(i));
    return rows;
  }

  // The rows that the served pages should give: the first shops of each page,
  // in order, those that have the value the priority asks for.
  std::vector<ShopRecord> ExpectedRows(const std::vector<std::pair<std::u16string, int>>& pages,
                                       ContactPriority priority, std::size_t shopsPerPage) {
    std::vector<ShopRecord> rows;
    for (const auto& [keyword, pageIndex] : pages) {
      const std::vector<ServedShop> served = marketplace_->ServedShops(keyword, pageIndex);
      EXPECT_EQ(served.size(), servedPerPage_);
      for (std::size_t i = 0; i < std::min(shopsPerPage, served.size()); ++i) {
        const GeneratedShop& shop = served[i].shop;
        const bool wanted = priority == ContactPriority::WangwangFirst ? !shop.WangwangId.empty()
                                                                       : !shop.Contact.empty();
        if (wanted) {
          rows.push_back({DecimalText(static_cast<int>(rows.size()) + 1),
                          keyword + u":" + shop.Title, shop.WangwangId, shop.Address, shop.Sales,
                          shop.Contact, shop.MainBusiness, shop.ShopUrl});
        }
      }
    }
    return rows;
  }

  // Every request went out with the program's head, and every one after the
  // first results page carried the marketplace's two cookies.
  void ExpectEveryRequestHeadAsTheProgramSendsIt() {
    const std::vector<std::string> log = marketplace_->Log();
    ASSERT_FALSE(log.empty());
    for (std::size_t i = 0; i < log.size(); ++i) {
      std::string expected = "GET " + TargetOf(log[i]) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                             std::to_string(marketplace_->Port()) +
                             "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,"
                             "*/*;q=0.8\r\nAccept-Encoding: identity\r\nUser-Agent: Mozilla/5.0 "
                             "(compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n";
      if (i > 0) {
        expected += "Cookie: " + std::string(StandInMarketplace::kSessionCookie) + "; " +
                    StandInMarketplace::kLoginCookie + "\r\n";
      }
      EXPECT_EQ(log[i], expected + "\r\n") << "request " << i;
    }
  }

  std::vector<std::string> ResultsPagesRequested() {
    std::vector<std::string> targets;
    for (const std::string& head : marketplace_->Log()) {
      const std::string target = TargetOf(head);
      if (target.starts_with("/search?"))
        targets.push_back(target.substr(target.rfind("&s=")));
    }
    return targets;
  }

  std::vector<QString> BoxTexts() {
    std::vector<QString> texts;
    for (const SeenBox& box : desktop_->boxes)
      texts.push_back(box.text);
    return texts;
  }
};

TEST_F(HarvestWindowTest, HarvestListsWhatTheMarketplaceServed) {
  TypeSearch(QStringLiteral("连衣裙|T恤"), QStringLiteral("2"));
  Click("Button1");

  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("任务完成。")));
  EXPECT_EQ(StatusLine(), QStringLiteral("任务完成"));
  EXPECT_THAT(ResultsPagesRequested(), ElementsAre("&s=0", "&s=20", "&s=0", "&s=20"));
  const std::vector<ShopRecord> expected =
      ExpectedRows({{u"连衣裙", 0}, {u"连衣裙", 1}, {u"T恤", 0}, {u"T恤", 1}},
                   ContactPriority::PhoneFirst, kShopsPerPage);
  EXPECT_EQ(expected.size(), 12u) << "three of five shop pages give a contact";
  EXPECT_EQ(Rows(), expected);
  auto* list = Find<QTableView>("ListView1");
  EXPECT_EQ(list->model()->rowCount(), 12);
  ExpectEveryRequestHeadAsTheProgramSendsIt();

  // The results pages came over http, and so does the shop page a double-click opens.
  const QPoint row = list->visualRect(list->model()->index(11, 1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  EXPECT_THAT(desktop_->openedAddresses,
              ElementsAre(QStringLiteral("http://") + ToQString(expected[11].ShopUrl)));
}

TEST_F(HarvestWindowTest, WangwangFirstListsShopsWhosePagesGaveNoContact) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("1"));
  QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton);
  Click("Button1");

  const std::vector<ShopRecord> expected =
      ExpectedRows({{u"女装", 0}}, ContactPriority::WangwangFirst, kShopsPerPage);
  EXPECT_EQ(expected.size(), 5u);
  EXPECT_EQ(Rows(), expected);
  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("任务完成。")));
}

TEST_F(HarvestWindowTest, CookiesOfACookieFileGoWithTheFirstRequestButNoSecureOneOverHttp) {
  form_.KeepCookies(
      ParseCookieFile("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsignedIn\n"
                      "127.0.0.1\tFALSE\t/\tTRUE\t0\tsec\thttpsOnly\n"));
  TypeSearch(QStringLiteral("女装"), QStringLiteral("1"));
  Click("Button1");

  const std::vector<std::string> log = marketplace_->Log();
  ASSERT_FALSE(log.empty());
  EXPECT_THAT(log[0], HasSubstr("\r\nCookie: sid=signedIn\r\n"));
  for (const std::string& request : log)
    EXPECT_THAT(request, Not(HasSubstr("httpsOnly")));
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(HarvestWindowTest, StopDuringAFetchEndsTheEntriesAndTheRunGoesOn) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("3"));
  int pageRequestsAtStop = 0;
  const WhileFetching stopper([&] {
    pageRequestsAtStop = static_cast<int>(marketplace_->Log().size());
    if (pageRequestsAtStop < 3)
      return false;
    QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);
    return true;
  });
  Click("Button1");

  EXPECT_THAT(ResultsPagesRequested(), ElementsAre("&s=0", "&s=20", "&s=40"));
  const std::vector<std::string> log = marketplace_->Log();
  EXPECT_TRUE(TargetOf(log[log.size() - 1]).starts_with("/search?"))
      << "no shop page after the stop";
  EXPECT_TRUE(TargetOf(log[log.size() - 2]).starts_with("/search?"));
  // The entry under way when Stop came was finished: its row is there.
  std::size_t shopsHandled = 0;
  for (const std::string& head : log) {
    const std::string target = TargetOf(head);
    if (target.starts_with("/shop/") && !target.ends_with("/index.htm"))
      ++shopsHandled;
  }
  EXPECT_GE(shopsHandled, 2u);
  EXPECT_LT(shopsHandled, static_cast<std::size_t>(kShopsPerPage));
  EXPECT_EQ(Rows(), ExpectedRows({{u"女装", 0}}, ContactPriority::PhoneFirst, shopsHandled));
  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("任务完成。")));
  EXPECT_EQ(StatusLine(), QStringLiteral("任务完成"));
}

TEST_F(HarvestWindowTest, StartDuringARunIsIgnored) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("1"));
  int clicks = 0;
  const WhileFetching clicker([&] {
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    return ++clicks == 3;
  });
  Click("Button1");

  EXPECT_EQ(clicks, 3);
  EXPECT_THAT(ResultsPagesRequested(), ElementsAre("&s=0"));
  EXPECT_EQ(Rows(), ExpectedRows({{u"女装", 0}}, ContactPriority::PhoneFirst, kShopsPerPage));
  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("任务完成。")));
}

// A typing slip in the page count must not wipe the rows of the last run: it
// is refused before the list, the status line or the filters are looked at.
TEST_F(HarvestWindowTest, PageCountThatIsNoPositiveNumberRefusesTheStartFirst) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("+1"));
  Click("Button1");
  const std::vector<ShopRecord> rows =
      ExpectedRows({{u"女装", 0}}, ContactPriority::PhoneFirst, kShopsPerPage);
  ASSERT_EQ(Rows(), rows) << "the integer rules of the sales column take +1";
  const std::size_t requests = marketplace_->Log().size();
  Find<QComboBox>("ComboBox1")->setEditText(QString());
  for (const char* text : {"", "abc", "0", "-2", "3 ", "1.5", "$"}) {
    SCOPED_TRACE(text);
    desktop_->boxes.clear();
    Find<QLineEdit>("Edit2")->setText(QString::fromUtf8(text));
    Click("Button1");

    EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("请输入有效的页数")));
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(StatusLine(), QStringLiteral("任务完成"));
    EXPECT_EQ(marketplace_->Log().size(), requests);
  }
}

// The close request waits for the run: the window stays meanwhile, the
// completion box closes at once, and then the program ends.
TEST_F(HarvestWindowTest, ClosingDuringARunEndsTheProgramAfterTheRun) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("2"));
  bool visibleAfterClose = false;
  bool closed = false;
  const WhileFetching closer([&] {
    if (marketplace_->Log().size() < 2)
      return false;
    if (!closed) {
      closed = true;
      form_.close();
      return false;
    }
    visibleAfterClose = form_.isVisible();
    Find<QTableView>("ListView1")->horizontalHeader()->sectionClicked(4);
    return true;
  });
  bool timedOut = false;
  QTimer::singleShot(0, &form_, [&] { Click("Button1"); });
  QTimer::singleShot(60000, qApp, [&] {
    timedOut = true;
    QCoreApplication::quit();
  });
  QApplication::exec();

  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_FALSE(form_.isVisible());
  EXPECT_THAT(ResultsPagesRequested(), ElementsAre("&s=0", "&s=20"));
  EXPECT_EQ(StatusLine(), QStringLiteral("任务完成"));
  EXPECT_THAT(BoxTexts(), IsEmpty());
}

class HostileHarvestWindowTest : public HarvestWindowTest {
 protected:
  HostileHarvestWindowTest()
      : HarvestWindowTest(HostileMarketplaceOptions(), ShortReadTimeOut(), ShortRetryWaits()) {}
};

// Against a marketplace that misbehaves in every way it lists, the harvest
// loses nothing the well-behaved shops give and ends with the failure box of
// its stalled second results page. Then the same window, at the same address,
// harvests from a well-behaved marketplace as usual.
TEST_F(HostileHarvestWindowTest, KeepsWhatTheWellBehavedShopsGiveAndHarvestsNormallyAfterwards) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("2"));
  Click("Button1");

  // The stall passes its read time-out: the page is asked five times, and the
  // last failure is the box's.
  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("Read timed out.")));
  EXPECT_THAT(ResultsPagesRequested(),
              ElementsAre("&s=0", "&s=20", "&s=20", "&s=20", "&s=20", "&s=20"));
  const std::vector<ShopRecord> expected =
      ExpectedRows({{u"女装", 0}}, ContactPriority::PhoneFirst, kShopsHandled);
  EXPECT_EQ(expected.size(), 13u) << "seven hostile pages and six ordinary ones give a contact";
  EXPECT_EQ(Rows(), expected);
  // Texts a spreadsheet would run as formulas are kept as they are.
  EXPECT_THAT(Rows(), Contains(Field(&ShopRecord::Contact, std::u16string(kFormulaContact))));
  EXPECT_THAT(Rows(), Contains(Field(&ShopRecord::Address, std::u16string(kFormulaAddress))));

  const int port = marketplace_->Port();
  marketplace_.reset();
  marketplace_.emplace(MarketplaceOptions(port));
  servedPerPage_ = kShopsPerPage;
  desktop_->boxes.clear();
  Find<QLineEdit>("Edit1")->clear();
  TypeSearch(QStringLiteral("T恤"), QStringLiteral("2"));
  Click("Button1");

  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("任务完成。")));
  EXPECT_EQ(StatusLine(), QStringLiteral("任务完成"));
  EXPECT_EQ(Rows(),
            ExpectedRows({{u"T恤", 0}, {u"T恤", 1}}, ContactPriority::PhoneFirst, kShopsPerPage));
}

// A close request made while the marketplace is silent goes through once the
// read time-out has ended the run: the failure box closes at once, as every
// box after a close request does, and the rows are not lost before that.
TEST_F(HostileHarvestWindowTest, ClosingWhileTheMarketplaceIsSilentEndsTheProgram) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("2"));
  bool closed = false;
  const WhileFetching closer([&] {
    if (closed)
      return true;
    closed = true;
    form_.close();
    return false;
  });
  bool timedOut = false;
  QTimer::singleShot(0, &form_, [&] { Click("Button1"); });
  QTimer::singleShot(120000, qApp, [&] {
    timedOut = true;
    QCoreApplication::quit();
  });
  QApplication::exec();

  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(form_.isVisible());
  EXPECT_THAT(ResultsPagesRequested(),
              ElementsAre("&s=0", "&s=20", "&s=20", "&s=20", "&s=20", "&s=20"));
  EXPECT_THAT(BoxTexts(), IsEmpty());
  EXPECT_EQ(Rows(), ExpectedRows({{u"女装", 0}}, ContactPriority::PhoneFirst, kShopsHandled));
}

// Short waits; the Retry-After of a throttling marketplace is waited for as asked.
RetrySettings QuickRetries() {
  RetrySettings settings;
  settings.Waits = {std::chrono::milliseconds(50)};
  return settings;
}

// The status line's texts, as they were written.
class StatusLines {
 public:
  explicit StatusLines(QStatusBar* bar) {
    QObject::connect(bar, &QStatusBar::messageChanged,
                     [this](const QString& text) { texts_.push_back(text); });
  }
  bool Shown(const QString& text) const {
    return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
  }

 private:
  std::vector<QString> texts_;
};

class ThrottledHarvestWindowTest : public HarvestWindowTest {
 protected:
  static StandInMarketplace::Options Throttling() {
    StandInMarketplace::Options options = MarketplaceOptions();
    options.throttle = true;
    return options;
  }
  ThrottledHarvestWindowTest() : HarvestWindowTest(Throttling(), {}, QuickRetries()) {}
};

// A marketplace that turns requests away on a fixed schedule costs waits, and
// no row: the window ends with exactly the rows a normal harvest lists.
TEST_F(ThrottledHarvestWindowTest, EndsWithTheRowsOfANormalHarvest) {
  const StatusLines status(Find<QStatusBar>("StatusBar1"));
  TypeSearch(QStringLiteral("连衣裙|T恤"), QStringLiteral("2"));
  Click("Button1");

  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("任务完成。")));
  EXPECT_EQ(StatusLine(), QStringLiteral("任务完成"));
  EXPECT_EQ(Rows(), ExpectedRows({{u"连衣裙", 0}, {u"连衣裙", 1}, {u"T恤", 0}, {u"T恤", 1}},
                                 ContactPriority::PhoneFirst, kShopsPerPage));
  EXPECT_TRUE(status.Shown(QStringLiteral("正在等待1秒后重新请求 (429)")));
}

class UnavailableShopWindowTest : public HarvestWindowTest {
 protected:
  static StandInMarketplace::Options OneShopUnavailable() {
    StandInMarketplace::Options options = MarketplaceOptions();
    options.unavailableShop = StandInMarketplace::ShopPlace{u"女装", 0, 1};
    options.busyKeyword = u"T恤";
    return options;
  }
  static RetrySettings LongWaits() {
    RetrySettings settings;
    settings.Waits = {std::chrono::seconds(60)};
    return settings;
  }
  UnavailableShopWindowTest() : HarvestWindowTest(OneShopUnavailable(), {}, LongWaits()) {}
};

// The window stays usable during a wait, and Stop ends it at once: the shop
// page gives no contact, no further entry is handled, and the run goes on
// with its remaining pages to its usual end.
TEST_F(UnavailableShopWindowTest, StopEndsAWait) {
  TypeSearch(QStringLiteral("女装"), QStringLiteral("2"));
  std::optional<std::chrono::steady_clock::time_point> stopped;
  QString waiting;
  const WhileFetching stopper([&] {
    if (!StatusLine().startsWith(QStringLiteral("正在等待")))
      return false;
    waiting = StatusLine();
    stopped = std::chrono::steady_clock::now();
    Click("Button3");
    return true;
  });
  Click("Button1");

  ASSERT_TRUE(stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - *stopped, std::chrono::seconds(10))
      << "well before the wait of 30 to 60 seconds would have ended";
  EXPECT_THAT(waiting.toStdString(),
              testing::MatchesRegex("正在等待[0-9.]+秒后重新请求 \\(503\\)"));
  EXPECT_THAT(ResultsPagesRequested(), ElementsAre("&s=0", "&s=20"));
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("任务完成。")));
}

// After Stop nothing waits any more: a results page that asks to wait fails
// at once, as any failed results page, with the failure box and no completion.
TEST_F(UnavailableShopWindowTest, AfterStopAResultsPageThatAsksToWaitFails) {
  TypeSearch(QStringLiteral("女装|T恤"), QStringLiteral("1"));
  const WhileFetching stopper([&] {
    if (!StatusLine().startsWith(QStringLiteral("正在等待")))
      return false;
    Click("Button3");
    return true;
  });
  Click("Button1");

  EXPECT_THAT(ResultsPagesRequested(), ElementsAre("&s=0", "&s=0"));
  EXPECT_THAT(BoxTexts(), ElementsAre(QStringLiteral("HTTP/1.1 503 Service Unavailable.")));
  EXPECT_NE(StatusLine(), QStringLiteral("任务完成"));
}

}  // namespace
}  // namespace velkor::test
