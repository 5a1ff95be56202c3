#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harvest/SearchUrl.h"
#include "platform/AnsiCodePage.h"
#include "platform/Utf.h"
#include "support/StandInMarketplace.h"

namespace velkor::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// How long a client waits for the stand-in before it calls the answer missing.
constexpr int kPatienceMs = 10000;

// The caller owns the returned descriptor. A failed connection is recorded as a test failure but
// does not stop the caller.
int Connect(int port) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return client;
}

// Sends one request head and reads the whole answer until the server closes.
std::string Exchange(int port, const std::string& head) {
  const int client = Connect(port);
  // MSG_NOSIGNAL turns a send on a closed connection into an error return. Otherwise SIGPIPE would
  // end the whole test process.
  EXPECT_EQ(send(client, head.data(), head.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(head.size()));
  // Closes the sending half alone: the server sees that no further request follows, and the answer
  // can still be read.
  shutdown(client, SHUT_WR);
  std::string answer;
  char buffer[65536];
  // Both an orderly close and an error end the loop, so the answer may be partial.
  for (ssize_t got; (got = recv(client, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, static_cast<size_t>(got));
  }
  close(client);
  return answer;
}

std::string Head(int port, const std::string& target, const std::string& cookies = "") {
  std::string head =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (!cookies.empty()) {
    head += "Cookie: " + cookies + "\r\n";
  }
  return head + "\r\n";
}

std::string Get(int port, const std::string& target, const std::string& cookies = "") {
  return Exchange(port, Head(port, target, cookies));
}

// A client that keeps its connection open from one request to the next, as
// the program does.
class KeptConnection {
 public:
  explicit KeptConnection(int port) : port_(port), socket_(Connect(port)) {}
  ~KeptConnection() { close(socket_); }
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;

  void Send(const std::string& target, const std::string& cookies = "") {
    const std::string head = Head(port_, target, cookies);
    ASSERT_EQ(send(socket_, head.data(), head.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(head.size()));
  }
  // One answer, framed by its Content-Length; what came when none comes in time.
  std::string Answer() {
    // Bytes gather in received_ until a whole answer is there, and bytes beyond it stay for the
    // next call. An answer without Content-Length, such as a chunked one, is never recognised as
    // whole. It comes back when the server closes or falls silent.
    for (;;) {
      const size_t headEnd = received_.find("\r\n\r\n");
      const size_t length = received_.find("Content-Length: ");
      // A missing Content-Length gives npos, which is not below headEnd. A match beyond headEnd
      // lies in the body and does not count either.
      if (headEnd != std::string::npos && length < headEnd) {
        // The 4 skips the blank line's "\r\n\r\n" and the 16 skips "Content-Length: ". With the
        // head ending at 100 and a length of 50, the answer ends at 154.
        const size_t end = headEnd + 4 + std::stoul(received_.substr(length + 16));
        if (received_.size() >= end) {
          std::string answer = received_.substr(0, end);
          received_.erase(0, end);
          return answer;
        }
      }
      if (Receive() <= 0) {
        return std::exchange(received_, {});
      }
    }
  }
  // Whether the server ends the connection in time; what it still sends is dropped.
  bool Ended() {
    for (ssize_t got; (got = Receive()) != 0;) {
      if (got < 0) {
        // A reset counts as an end, since a server that closes with data still unread may reset
        // the connection. A timeout does not count.
        return errno == ECONNRESET;
      }
      // Dropping what arrives keeps a huge or endless page from piling up in memory.
      received_.clear();
    }
    return true;
  }

 private:
  // Bytes received, 0 when the server closed, -1 when it reset or kept silent.
  ssize_t Receive() {
    // The patience applies to each wait, so it limits silence and not the length of a whole
    // answer.
    pollfd wait{socket_, POLLIN, 0};
    if (poll(&wait, 1, kPatienceMs) != 1) {
      // Sets errno so that Ended can tell silence from a reset.
      errno = ETIMEDOUT;
      return -1;
    }
    char buffer[65536];
    const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
    if (got > 0) {
      received_.append(buffer, static_cast<size_t>(got));
    }
    return got;
  }

  int port_;
  int socket_;
  std::string received_;
};

const std::string kCookies =
    std::string(StandInMarketplace::kSessionCookie) + "; " + StandInMarketplace::kLoginCookie;

// The target of a results page as the program composes it.
std::string SearchTarget(const StandInMarketplace& marketplace, const std::u16string& keyword,
                         int pageIndex) {
  const std::string url =
      ToUtf8(BuildSearchUrl(keyword, u"isb=0&ratesum=11%2C15", u"北京", u"9800%2C", pageIndex,
                            marketplace.SearchEndpoint(), AnsiCodePage("UTF-8")));
  return url.substr(ToUtf8(marketplace.SearchEndpoint()).size());
}

TEST(StandInMarketplaceTest, AnswersTheProgramsQueryAndRefusesEveryOther) {
  StandInMarketplace marketplace;
  // Page index 1 gives the "s=20" that the changed targets below are made from, and the keyword
  // supplies the "+" and the "%E8%BF%9E".
  const std::string target = SearchTarget(marketplace, u"连衣裙 女", 1);
  const std::string answer = Get(marketplace.Port(), target);
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(answer, HasSubstr("Transfer-Encoding: chunked\r\n")) << "odd pages come chunked";
  EXPECT_THAT(answer, HasSubstr("Set-Cookie: " + std::string(StandInMarketplace::kSessionCookie)));
  EXPECT_EQ(marketplace.ServedShops(u"连衣裙 女", 1).size(), 20u);

  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = target;
    // If from is not in the target, find gives npos and replace throws, so a stale case fails the
    // test instead of sending the good target.
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  const std::vector<std::string> refused = {
      replaced("%E8%BF%9E", "%e8%bf%9e"),  // lower-case escapes
      replaced("+", "%20"),                // the space as the program never writes it
      replaced("s=20", "s=10"),            // not a page offset
      replaced("s=20", "s=020"),
      replaced("ratesum=11%2C15", "ratesum=11,15"),
      replaced("&loc=", "&region="),
      target + "&x=1",
      "/search",
  };
  for (const std::string& other : refused) {
    EXPECT_THAT(Get(marketplace.Port(), other), StartsWith("HTTP/1.1 400 Bad Request\r\n"))
        << other;
  }
}

// Where a served shop's page lies on the stand-in: its address without host and port.
std::string PathOf(const ServedShop& served) {
  const std::string address = ToUtf8(served.shop.ShopUrl);
  return address.substr(address.find('/'));
}

// Workers of one harvest each keep a connection open to the same stand-in.
TEST(StandInMarketplaceTest, AnswersAClientWhileAnotherKeepsItsConnectionOpen) {
  StandInMarketplace marketplace;
  const std::string firstTarget = SearchTarget(marketplace, u"a", 0);
  // An even page index, because odd pages come chunked and Answer needs a Content-Length.
  const std::string secondTarget = SearchTarget(marketplace, u"b", 2);
  KeptConnection first(marketplace.Port());
  first.Send(firstTarget);
  ASSERT_THAT(first.Answer(), StartsWith("HTTP/1.1 200 OK\r\n"));

  KeptConnection second(marketplace.Port());
  second.Send(secondTarget);
  EXPECT_THAT(second.Answer(), StartsWith("HTTP/1.1 200 OK\r\n"))
      << "the second client is answered while the first holds its connection";

  const std::string shopPath = PathOf(marketplace.ServedShops(u"a", 0).at(0));
  first.Send(shopPath, kCookies);
  EXPECT_THAT(first.Answer(), StartsWith("HTTP/1.1 200 OK\r\n"));
  const std::vector<std::string> log = marketplace.Log();
  // Each request is sent after the previous answer has arrived, which fixes the order of the log.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_THAT(log[0], StartsWith("GET " + firstTarget + " "));
  EXPECT_THAT(log[1], StartsWith("GET " + secondTarget + " "));
  EXPECT_THAT(log[2], StartsWith("GET " + shopPath + " "));
}

// The workers of a shared harvest ask for pages in any order, and their rows
// are held against those of a single run on a stand-in of its own.
TEST(StandInMarketplaceTest, APageListsTheSameShopsWhicheverOrderThePagesAreAskedIn) {
  const std::vector<std::pair<std::u16string, int>> pages = {{u"a", 0}, {u"b", 0}, {u"a", 2}};
  StandInMarketplace inOrder;
  StandInMarketplace reversed;
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto& [keyword, pageIndex] = pages[i];
    Get(inOrder.Port(), SearchTarget(inOrder, keyword, pageIndex));
    const auto& [lastKeyword, lastPageIndex] = pages[pages.size() - 1 - i];
    Get(reversed.Port(), SearchTarget(reversed, lastKeyword, lastPageIndex));
  }
  std::set<std::string> paths;
  size_t shops = 0;
  for (const auto& [keyword, pageIndex] : pages) {
    SCOPED_TRACE(ToUtf8(keyword) + " " + std::to_string(pageIndex));
    const std::vector<ServedShop> served = inOrder.ServedShops(keyword, pageIndex);
    const std::vector<ServedShop> servedReversed = reversed.ServedShops(keyword, pageIndex);
    ASSERT_EQ(served.size(), 20u);
    // Stops here on a difference in size, since the loop indexes both lists with one counter.
    ASSERT_EQ(servedReversed.size(), served.size());
    for (size_t i = 0; i < served.size(); ++i) {
      EXPECT_EQ(PathOf(served[i]), PathOf(servedReversed[i]));
      EXPECT_EQ(served[i].shop.Contact, servedReversed[i].shop.Contact);
      paths.insert(PathOf(served[i]));
    }
    shops += served.size();
  }
  // The set drops repeated paths. Three pages of 20 shops give 60 paths if no two shops share one.
  EXPECT_EQ(paths.size(), shops) << "every page's shops lie apart";
}

// An idle connection, a stall, and a huge and an endless page that their
// clients no longer read all end when the stand-in stops.
TEST(StandInMarketplaceTest, StoppingEndsEveryConnectionAtOnce) {
  StandInMarketplace::Options options;
  options.hostile = true;
  auto marketplace = std::make_unique<StandInMarketplace>(options);
  // The shops are known before any page is requested, so the paths of the huge and endless pages
  // can be looked up here.
  const std::vector<ServedShop> shops = marketplace->ServedShops(u"女装", 0);
  const auto pathOfKind = [&](ShopPageKind kind) {
    const auto shop = std::find_if(shops.begin(), shops.end(),
                                   [&](const ServedShop& served) { return served.kind == kind; });
    // A kind that is not on the page gives an empty path instead of dereferencing the end
    // iterator.
    return shop == shops.end() ? std::string() : PathOf(*shop);
  };

  KeptConnection idle(marketplace->Port());
  idle.Send(SearchTarget(*marketplace, u"女装", 0));
  ASSERT_THAT(idle.Answer(), StartsWith("HTTP/1.1 200 OK\r\n"));
  KeptConnection stalled(marketplace->Port());
  // No answer is awaited here, because this page is the one that stalls.
  stalled.Send(SearchTarget(*marketplace, u"女装", 1));
  KeptConnection huge(marketplace->Port());
  huge.Send(pathOfKind(ShopPageKind::Huge), kCookies);
  KeptConnection endless(marketplace->Port());
  endless.Send(pathOfKind(ShopPageKind::Endless), kCookies);
  // Sending returns before the server has read the request. Waiting for four log entries makes
  // sure that the stop meets all four connections in use and not merely queued.
  for (int waited = 0; marketplace->Log().size() < 4 && waited < kPatienceMs; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(marketplace->Log().size(), 4u);

  marketplace.reset();
  EXPECT_TRUE(idle.Ended());
  EXPECT_TRUE(stalled.Ended());
  EXPECT_TRUE(huge.Ended());
  EXPECT_TRUE(endless.Ended());
}

// The test relies on the position of each kind on the page: 0 is a GBK page, 1 a UTF-8 page, 2 a
// redirect, 3 a missing page and 4 a page without a contact.
TEST(StandInMarketplaceTest, ShopPagesNeedTheCookiesAndComeInEveryKind) {
  StandInMarketplace marketplace;
  const std::string results = Get(marketplace.Port(), SearchTarget(marketplace, u"a", 0));
  EXPECT_THAT(results, HasSubstr("Content-Length: "));
  const std::vector<ServedShop> shops = marketplace.ServedShops(u"a", 0);
  ASSERT_GE(shops.size(), 5u);

  EXPECT_THAT(Get(marketplace.Port(), PathOf(shops[0])), StartsWith("HTTP/1.1 403 Forbidden\r\n"));
  const std::string gbk = Get(marketplace.Port(), PathOf(shops[0]), kCookies);
  EXPECT_THAT(gbk, HasSubstr("charset=gb2312\r\n"));
  // The contact is compared as GBK bytes, although the header names the charset gb2312.
  EXPECT_THAT(gbk, HasSubstr(AnsiCodePage("GBK").Encode(shops[0].shop.Contact)));
  EXPECT_THAT(Get(marketplace.Port(), PathOf(shops[1]), kCookies),
              HasSubstr(ToUtf8(shops[1].shop.Contact)));
  const std::string redirect = Get(marketplace.Port(), PathOf(shops[2]), kCookies);
  // The Location is relative, so it starts with the last part of the shop's path: for "/x/shop" it
  // is "shop/index.htm", which a client resolves to "/x/shop/index.htm".
  const std::string document = PathOf(shops[2]).substr(PathOf(shops[2]).rfind('/') + 1);
  EXPECT_THAT(redirect, StartsWith("HTTP/1.1 302 Found\r\n"));
  EXPECT_THAT(redirect, HasSubstr("Location: " + document + "/index.htm\r\n"));
  EXPECT_THAT(Get(marketplace.Port(), PathOf(shops[2]) + "/index.htm", kCookies),
              StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(Get(marketplace.Port(), PathOf(shops[3]), kCookies),
              StartsWith("HTTP/1.1 404 Not Found\r\n"));
  EXPECT_TRUE(shops[4].shop.Contact.empty());
  EXPECT_THAT(Get(marketplace.Port(), PathOf(shops[4]), kCookies),
              StartsWith("HTTP/1.1 200 OK\r\n"));

  // Refused and missing pages are logged too: one results page, two requests for shop 0, one for
  // shop 1, two for shop 2 and one each for shops 3 and 4 make 8. Entry 2 is the first request
  // that carried cookies.
  EXPECT_EQ(marketplace.Log().size(), 8u);
  EXPECT_THAT(marketplace.Log()[2], HasSubstr("Cookie: " + kCookies + "\r\n"));
}

// A throttling stand-in turns requests away on its fixed schedule, counted
// over every request: each tenth with a 429 and "Retry-After: 1", each other
// 25th with a 503 without it.
TEST(StandInMarketplaceTest, ThrottlesOnAFixedSchedule) {
  StandInMarketplace::Options options;
  options.throttle = true;
  const StandInMarketplace marketplace(options);
  std::vector<int> tooMany;
  std::vector<int> unavailable;
  for (int request = 1; request <= 100; ++request) {
    const std::string answer = Exchange(marketplace.Port(), Head(marketplace.Port(), "/nothing"));
    if (answer.starts_with("HTTP/1.1 429 Too Many Requests\r\n")) {
      EXPECT_THAT(answer, HasSubstr("\r\nRetry-After: 1\r\n"));
      tooMany.push_back(request);
    } else if (answer.starts_with("HTTP/1.1 503 Service Unavailable\r\n")) {
      EXPECT_THAT(answer, testing::Not(HasSubstr("Retry-After")));
      unavailable.push_back(request);
    } else {
      EXPECT_THAT(answer, StartsWith("HTTP/1.1 404 Not Found\r\n")) << request;
    }
  }
  EXPECT_EQ(tooMany, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(unavailable, (std::vector<int>{25, 75}));
}

}  // namespace
}  // namespace velkor::test
