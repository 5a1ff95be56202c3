/*
 * Runs the real window against a local nginx that offers a results page and three shop pages over
 * TLS, and checks that the shop pages and the address opened by a double-click use https.
 * TlsMarketplace writes the certificates and pages, starts the server and leaves endpoint_ and
 * Fetcher() for the window's constructor. The one test runs twice: with the search on the https
 * port, and with it on an http port that redirects there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "platform/AsciiText.h"
#include "platform/Utf.h"
#include "support/CurrentDirectory.h"
#include "support/MarketPages.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "ui/QtText.h"

namespace velkor::test {
namespace {

using ::testing::ElementsAre;

// The "/shop/3" in the access log check is the last of these shops, so the two change together.
constexpr int kShops = 3;

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The search over http is sent on to https.
enum class Endpoint { Https, HttpRedirectedToHttps };

// A marketplace on nginx whose certificate the test CA signed for
// "market.test": its results page lists shops at scheme-relative addresses on
// its https port, and only that port serves their pages.
struct TlsMarketplace {
  // The certificate files have to exist before Start, because nginx loads them while it reads its
  // configuration.
  explicit TlsMarketplace(Endpoint endpoint) {
    const std::filesystem::path www = nginx_.Folder() / "www";
    std::filesystem::create_directories(www / "shop");
    certificates_ = MakeTestCertificates(nginx_.Folder(), "market.test");
    const int httpPort = nginx_.FreePort();
    // Chosen before the loop because the port becomes part of each ShopUrl.
    httpsPort_ = nginx_.FreePort();
    for (int n = 1; n <= kShops; ++n) {
      const std::u16string name = DecimalText(n);
      shops_.push_back({.Id = static_cast<std::uint32_t>(n),
                        .Title = u"店" + name,
                        .WangwangId = u"ww" + name,
                        .Sales = name,
                        .MainBusiness = u"女装",
                        .ShopUrl = u"market.test:" + DecimalText(httpsPort_) + u"/shop/" + name,
                        .Address = u"浙江 杭州",
                        .Contact = u"0571-" + name});
      // For n = 2 the file is www/shop/2, which matches the path in ShopUrl under the server's
      // root. The name has no extension, so default_type in the configuration is what makes it
      // text/html.
      WriteFile(www / "shop" / ToUtf8(name), ToUtf8(GenerateShopPage(shops_.back())));
    }
    WriteFile(www / "results.html", ToUtf8(ResultsPageOf(shops_, {})));
    const std::string https = "https://market.test:" + std::to_string(httpsPort_);
    // "location =" matches the path alone, so a search with any query string gets results.html. On
    // the http port $request_uri carries path and query over to https, and everything but /search
    // is a 404: a shop page asked for over http would give no contact.
    nginx_.Start("server { listen 127.0.0.1:" + std::to_string(httpsPort_) + " ssl; root " +
                 www.string() + ";\n  ssl_certificate " + certificates_.ServerCertificate.string() +
                 ";\n  ssl_certificate_key " + certificates_.ServerKey.string() +
                 ";\n  default_type text/html;\n"
                 "  location = /search { alias " +
                 (www / "results.html").string() + "; }\n}\n" + "server { listen 127.0.0.1:" +
                 std::to_string(httpPort) + ";\n  location = /search { return 302 " + https +
                 "$request_uri; }\n"
                 "  location / { return 404; }\n}\n");
    endpoint_ =
        endpoint == Endpoint::Https ? https : "http://market.test:" + std::to_string(httpPort);
  }

  FetcherSettings Fetcher() const {
    FetcherSettings settings;
    // Maps the certificate's host name to the loopback address nginx listens on; other hosts get
    // no address.
    settings.Resolver = [](const std::string& host) -> std::optional<std::string> {
      if (host == "market.test")
        return "127.0.0.1";
      return std::nullopt;
    };
    settings.CaFile = certificates_.CaCertificate.string();
    return settings;
  }

  // The order of these members matters: here_ is built from folder_, and destruction runs
  // backwards, so nginx_ goes before the working directory and the folder do.
  TempDir folder_;
  CurrentDirectory here_{folder_.Path()};
  NginxServer nginx_;
  TestCertificates certificates_;
  int httpsPort_ = 0;
  std::string endpoint_;
  std::vector<GeneratedShop> shops_;
};

// TlsMarketplace stands before WindowTest because bases are built in this order: endpoint_ and the
// CA file are ready when the window's settings are made from them, and the window is destroyed
// before the server.
class ShopSchemeWindowTest : protected TlsMarketplace,
                             public WindowTest,
                             public testing::WithParamInterface<Endpoint> {
 protected:
  ShopSchemeWindowTest()
      : TlsMarketplace(GetParam()),
        WindowTest(MarketSettings{FromUtf8(endpoint_), u"taobao.com"}, Fetcher()) {}
};

// The shop pages and the double-click go over https, as the results page
// finally came; the rows keep ShopUrl as the page gave it.
TEST_P(ShopSchemeWindowTest, ShopPagesAndTheDoubleClickGoOverTheResultsPagesScheme) {
  QLineEdit* keywords = Find<QLineEdit>("Edit1");
  keywords->setFocus();
  // The keyword arrives as one committed text, the way an input method delivers Chinese, and not
  // key by key.
  QInputMethodEvent typed;
  typed.setCommitString(QStringLiteral("女装"));
  QApplication::sendEvent(keywords, &typed);
  QLineEdit* pages = Find<QLineEdit>("Edit2");
  // The box opens with "3" in it, so without the selection the typed 1 would be added to that
  // digit instead of replacing it.
  pages->selectAll();
  QTest::keyClicks(pages, QStringLiteral("1"));
  QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);

  // Nothing waits here, so the checks rely on the run being over when mouseClick returns.
  ASSERT_EQ(desktop_->boxes.size(), 1u);
  EXPECT_EQ(desktop_->boxes.front().text, QStringLiteral("任务完成。"));
  ASSERT_EQ(form_.Results().Count(), kShops) << "every shop page gave its contact";
  for (int i = 0; i < kShops; ++i) {
    EXPECT_EQ(form_.Results().GetRow(i).ShopUrl, shops_[i].ShopUrl);
    EXPECT_EQ(form_.Results().GetRow(i).Contact, shops_[i].Contact);
  }
  // The comparison counts as 0 or 1: one search and three shop pages make 4 requests, and the
  // redirected search makes 5.
  const std::size_t requests = 1 + kShops + (GetParam() == Endpoint::HttpRedirectedToHttps);
  EXPECT_THAT(nginx_.AccessLogOfRequests(requests), testing::HasSubstr("\"GET /shop/3 HTTP/1.1\""));

  auto* list = Find<QTableView>("ListView1");
  // Row 1 is the second row, hence shops_[1] below.
  const QPoint row = list->visualRect(list->model()->index(1, 1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  // ElementsAre also demands that exactly one address was opened, so the single click before must
  // not open any.
  EXPECT_THAT(desktop_->openedAddresses,
              ElementsAre(QStringLiteral("https://") + ToQString(shops_[1].ShopUrl)));
}

INSTANTIATE_TEST_SUITE_P(Endpoints, ShopSchemeWindowTest,
                         testing::Values(Endpoint::Https, Endpoint::HttpRedirectedToHttps));

}  // namespace
}  // namespace velkor::test
