#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harvest/SearchUrl.h"
#include "platform/AnsiCodePage.h"
#include "platform/Utf.h"
#include "support/StandInMarketplace.h"

namespace velkor::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Sends one request head and reads the whole answer until the server closes.
std::string Exchange(int port, const std::string& head) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(send(client, head.data(), head.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(head.size()));
  shutdown(client, SHUT_WR);
  std::string answer;
  char buffer[65536];
  for (ssize_t got; (got = recv(client, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, static_cast<size_t>(got));
  }
  close(client);
  return answer;
}

std::string Get(int port, const std::string& target, const std::string& cookies = "") {
  std::string head =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (!cookies.empty()) {
    head += "Cookie: " + cookies + "\r\n";
  }
  return Exchange(port, head + "\r\n");
}

const std::string kCookies =
    std::string(StandInMarketplace::kSessionCookie) + "; " + StandInMarketplace::kLoginCookie;

// The target of a results page as the program composes it.
std::string SearchTarget(const StandInMarketplace& marketplace, const std::u16string& keyword,
                         int pageIndex) {
  const MarketSettings market{marketplace.SearchEndpoint(), u"taobao.com"};
  const std::string url =
      ToUtf8(BuildSearchUrl(keyword, u"isb=0&ratesum=11%2C15", u"北京", u"9800%2C", pageIndex,
                            market, AnsiCodePage("UTF-8")));
  return url.substr(ToUtf8(marketplace.SearchEndpoint()).size());
}

TEST(StandInMarketplaceTest, AnswersTheProgramsQueryAndRefusesEveryOther) {
  StandInMarketplace marketplace;
  const std::string target = SearchTarget(marketplace, u"连衣裙 女", 1);
  const std::string answer = Get(marketplace.Port(), target);
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(answer, HasSubstr("Transfer-Encoding: chunked\r\n")) << "odd pages come chunked";
  EXPECT_THAT(answer, HasSubstr("Set-Cookie: " + std::string(StandInMarketplace::kSessionCookie)));
  EXPECT_EQ(marketplace.ServedShops(u"连衣裙 女", 1).size(), 20u);

  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = target;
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

TEST(StandInMarketplaceTest, ShopPagesNeedTheCookiesAndComeInEveryKind) {
  StandInMarketplace marketplace;
  const std::string results = Get(marketplace.Port(), SearchTarget(marketplace, u"a", 0));
  EXPECT_THAT(results, HasSubstr("Content-Length: "));
  const std::vector<ServedShop> shops = marketplace.ServedShops(u"a", 0);
  ASSERT_GE(shops.size(), 5u);
  const auto pathOf = [](const ServedShop& served) {
    const std::string address = ToUtf8(served.shop.ShopUrl);
    return address.substr(address.find('/'));
  };

  EXPECT_THAT(Get(marketplace.Port(), pathOf(shops[0])), StartsWith("HTTP/1.1 403 Forbidden\r\n"));
  const std::string gbk = Get(marketplace.Port(), pathOf(shops[0]), kCookies);
  EXPECT_THAT(gbk, HasSubstr("charset=gb2312\r\n"));
  EXPECT_THAT(gbk, HasSubstr(AnsiCodePage("GBK").Encode(shops[0].shop.Contact)));
  EXPECT_THAT(Get(marketplace.Port(), pathOf(shops[1]), kCookies),
              HasSubstr(ToUtf8(shops[1].shop.Contact)));
  const std::string redirect = Get(marketplace.Port(), pathOf(shops[2]), kCookies);
  const std::string document = pathOf(shops[2]).substr(pathOf(shops[2]).rfind('/') + 1);
  EXPECT_THAT(redirect, StartsWith("HTTP/1.1 302 Found\r\n"));
  EXPECT_THAT(redirect, HasSubstr("Location: " + document + "/index.htm\r\n"));
  EXPECT_THAT(Get(marketplace.Port(), pathOf(shops[2]) + "/index.htm", kCookies),
              StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(Get(marketplace.Port(), pathOf(shops[3]), kCookies),
              StartsWith("HTTP/1.1 404 Not Found\r\n"));
  EXPECT_TRUE(shops[4].shop.Contact.empty());
  EXPECT_THAT(Get(marketplace.Port(), pathOf(shops[4]), kCookies),
              StartsWith("HTTP/1.1 200 OK\r\n"));

  EXPECT_EQ(marketplace.Log().size(), 8u);
  EXPECT_THAT(marketplace.Log()[2], HasSubstr("Cookie: " + kCookies + "\r\n"));
}

}  // namespace
}  // namespace velkor::test
