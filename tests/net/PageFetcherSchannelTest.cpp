// The page fetcher over Schannel, Windows' own TLS, against nginx, which the
// Linux side starts and then this program under Wine
// (PageFetcherSchannelWineTest.cpp): VELKOR_NGINX_PORTS holds the ports of its
// plain site, of its site with the test CA's certificate for "shop.test" and
// of its site whose certificate signs itself; VELKOR_TEST_CA the test CA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "FetcherTestSupport.h"

namespace velkor {
namespace {

struct NginxSites {
  int Http = 0;
  int Https = 0;
  int SelfSigned = 0;
};

NginxSites Sites() {
  NginxSites sites;
  const char* ports = std::getenv("VELKOR_NGINX_PORTS");
  if (ports != nullptr)
    std::istringstream(ports) >> sites.Http >> sites.Https >> sites.SelfSigned;
  return sites;
}

FetcherSettings WithTestCa() {
  FetcherSettings settings = TestSettings();
  const char* ca = std::getenv("VELKOR_TEST_CA");
  settings.CaFile = ca == nullptr ? "" : ca;
  return settings;
}

TEST(PageFetcherSchannel, FetchesOverTlsWhatTheTestCaProvesAfterARedirectFromHttp) {
  const NginxSites sites = Sites();
  ASSERT_NE(sites.SelfSigned, 0) << "VELKOR_NGINX_PORTS is not set";
  PageFetcher fetcher(WithTestCa());
  EXPECT_EQ(fetcher.Get(Utf16("http://shop.test:" + std::to_string(sites.Http) + "/to-tls")),
            u"<html><body>secure page</body></html>");
  EXPECT_EQ(fetcher.CurrentTarget().Scheme, u"https");
  EXPECT_EQ(fetcher.Get(u"/secure.html"), u"<html><body>secure page</body></html>");
}

// Wine's Schannel takes any certificate when no CA file is given, so only a
// check against the test CA shows a refusal.
TEST(PageFetcherSchannel, RefusesCertificatesThatDoNotProveTheHost) {
  const NginxSites sites = Sites();
  ASSERT_NE(sites.SelfSigned, 0) << "VELKOR_NGINX_PORTS is not set";
  const std::string port = std::to_string(sites.Https);
  for (const std::string& url :
       {"https://shop.test:" + std::to_string(sites.SelfSigned) + "/secure.html",
        "https://other.test:" + port + "/secure.html"}) {
    PageFetcher fetcher(WithTestCa());
    const std::u16string message = FailureOf(fetcher, url).Message();
    EXPECT_TRUE(message.starts_with(u"Error connecting with SSL.\r\n")) << ToUtf8(message);
  }
}

}  // namespace
}  // namespace velkor
