/*
 * Runs PageFetcher against a real nginx: connection reuse, chunked and compressed bodies, an error
 * page, a redirect from HTTP to HTTPS and certificate checks. Before each test the fixture writes
 * pages and certificates, picks three ports and starts nginx with a configuration built from them.
 * Tests about reuse then compare the connection numbers that nginx logged for each request.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FetcherTestSupport.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace velkor {
namespace {

using test::NginxServer;

// The temporary stream closes at the end of the statement, so the file is complete on return.
// Binary mode keeps the bytes unchanged.
void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The "$connection" numbers of the access log, one per request.
std::vector<std::string> ConnectionsOfRequests(const std::string& accessLog) {
  std::vector<std::string> connections;
  std::istringstream lines(accessLog);
  // The number is the text before the first space; a line without a space is taken whole.
  for (std::string line; std::getline(lines, line);)
    connections.push_back(line.substr(0, line.find(' ')));
  return connections;
}

// nginx with a plain site, a TLS site whose certificate the test CA signed
// for "shop.test", and a TLS site whose certificate signs itself.
class PageFetcherNginx : public testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path www = nginx_.Folder() / "www";
    std::filesystem::create_directories(www);
    WriteFile(www / "page.html", "<html><body>plain page</body></html>");
    WriteFile(www / "secure.html", "<html><body>secure page</body></html>");
    WriteFile(www / "chunked.html", std::string(20000, 'c') + "PLACE");
    // The explicit length is needed because the data contains zero bytes; the - 1 drops the zero
    // that ends the literal.
    WriteFile(www / "packed.txt", std::string(kGzipBytes, sizeof kGzipBytes - 1));
    certificates_ = test::MakeTestCertificates(nginx_.Folder(), "shop.test");
    // All ports are needed before the configuration is put together, since the plain site's
    // redirect names the port of the TLS site.
    httpPort_ = nginx_.FreePort();
    httpsPort_ = nginx_.FreePort();
    selfSignedPort_ = nginx_.FreePort();
    const std::string root = "root " + www.string() + ";\n";
    // Replacing PLACE changes the page's length, so nginx drops Content-Length and sends chunks.
    // The packed file is already compressed on disk; nginx only adds the header that says so. A
    // keepalive_timeout of 0 makes nginx close the connection after /close.html.
    nginx_.Start(
        "server { listen 127.0.0.1:" + std::to_string(httpPort_) + "; " + root +
        "  location = /close.html { keepalive_timeout 0; alias " + (www / "page.html").string() +
        "; }\n"
        "  location = /chunked.html { sub_filter 'PLACE' 'end'; }\n"
        "  location = /packed.txt { default_type text/plain; add_header Content-Encoding gzip; }\n"
        "  location = /to-tls { return 302 https://shop.test:" +
        std::to_string(httpsPort_) +
        "/secure.html; }\n"
        "}\n"
        "server { listen 127.0.0.1:" +
        std::to_string(httpsPort_) + " ssl; " + root + "  ssl_certificate " +
        certificates_.ServerCertificate.string() + ";\n" + "  ssl_certificate_key " +
        certificates_.ServerKey.string() + ";\n}\n" +
        "server { listen 127.0.0.1:" + std::to_string(selfSignedPort_) + " ssl; " + root +
        "  ssl_certificate " + certificates_.SelfSignedCertificate.string() + ";\n" +
        "  ssl_certificate_key " + certificates_.SelfSignedKey.string() + ";\n}\n");
  }

  FetcherSettings Settings() const {
    FetcherSettings settings = TestSettings();
    // Makes the fetcher accept what the test CA signed; plain TestSettings leaves it unknown.
    settings.CaFile = certificates_.CaCertificate.string();
    return settings;
  }

  std::string Http(std::string_view path) const {
    return "http://shop.test:" + std::to_string(httpPort_) + std::string(path);
  }

  static constexpr char kGzipBytes[] =
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x57\x48\xaf\xca\x2c\x00\x00"
      "\x19\x6a\xd2\xdf\x0a\x00\x00\x00";

  NginxServer nginx_;
  test::TestCertificates certificates_;
  int httpPort_ = 0;
  int httpsPort_ = 0;
  int selfSignedPort_ = 0;
};

TEST_F(PageFetcherNginx, KeepsTheConnectionAliveUntilTheServerSaysClose) {
  PageFetcher fetcher(Settings());
  EXPECT_EQ(fetcher.Get(Utf16(Http("/page.html"))), u"<html><body>plain page</body></html>");
  fetcher.Get(Utf16(Http("/page.html")));
  fetcher.Get(Utf16(Http("/close.html")));
  fetcher.Get(Utf16(Http("/page.html")));
  const std::string log = nginx_.AccessLogOfRequests(4);
  const std::vector<std::string> connections = ConnectionsOfRequests(log);
  ASSERT_EQ(connections.size(), 4u) << log;
  EXPECT_EQ(connections[0], connections[1]);
  // /close.html itself still travels on the old connection, because nginx announces the close in
  // that answer. Only the request after it needs a new one.
  EXPECT_EQ(connections[1], connections[2]);
  EXPECT_NE(connections[2], connections[3]);
}

TEST_F(PageFetcherNginx, ReadsChunkedBodiesAndLeavesCompressedOnesAlone) {
  PageFetcher fetcher(Settings());
  EXPECT_EQ(fetcher.Get(Utf16(Http("/chunked.html"))), Utf16(std::string(20000, 'c') + "end"));
  std::u16string packed;
  // The body is expected as one UTF-16 unit per byte, not unpacked. The cast through unsigned char
  // prevents sign extension: 0x8b has to become 0x008b, not 0xff8b. The bound leaves out the
  // literal's final zero.
  for (size_t i = 0; i + 1 < sizeof kGzipBytes; ++i)
    packed += static_cast<char16_t>(static_cast<unsigned char>(kGzipBytes[i]));
  EXPECT_EQ(fetcher.Get(Utf16(Http("/packed.txt"))), packed);
}

TEST_F(PageFetcherNginx, StatusFailureCarriesNginxsErrorPage) {
  PageFetcher fetcher(Settings());
  const FetchFailure failure = FailureOf(fetcher, Http("/missing.html"));
  EXPECT_EQ(failure.Message(), u"HTTP/1.1 404 Not Found");
  EXPECT_EQ(failure.StatusCode(), 404);
  EXPECT_NE(failure.ErrorBody().find(u"404 Not Found"), std::u16string::npos);
}

TEST_F(PageFetcherNginx, FollowsARedirectFromHttpToHttpsOnAnotherPort) {
  PageFetcher fetcher(Settings());
  EXPECT_EQ(fetcher.Get(Utf16(Http("/to-tls"))), u"<html><body>secure page</body></html>");
  // The redirect has moved the current target, so the bare path fetched below goes to the TLS site
  // and its port.
  EXPECT_EQ(fetcher.CurrentTarget().Scheme, u"https");
  EXPECT_EQ(fetcher.CurrentTarget().Port, httpsPort_);
  // The TLS connection is kept for the next request.
  fetcher.Get(u"/secure.html");
  const std::string log = nginx_.AccessLogOfRequests(3);
  const std::vector<std::string> connections = ConnectionsOfRequests(log);
  ASSERT_EQ(connections.size(), 3u) << log;
  EXPECT_NE(connections[0], connections[1]);
  EXPECT_EQ(connections[1], connections[2]);
}

TEST_F(PageFetcherNginx, RefusesCertificatesThatDoNotProveTheHost) {
  const std::string port = std::to_string(httpsPort_);
  // In order: a certificate that no CA signed, a name the certificate is not for, and an address
  // instead of a name. The .test names resolve to this machine, so each case gets as far as the
  // TLS handshake.
  const std::string cases[] = {
      "https://shop.test:" + std::to_string(selfSignedPort_) + "/secure.html",
      "https://other.test:" + port + "/secure.html",
      "https://127.0.0.1:" + port + "/secure.html",
  };
  for (const std::string& url : cases) {
    PageFetcher fetcher(Settings());
    const std::u16string message = FailureOf(fetcher, url).Message();
    EXPECT_TRUE(message.starts_with(u"Error connecting with SSL.\r\n")) << ToUtf8(message);
    // The fixed first line is not enough; a reason has to follow it.
    EXPECT_GT(message.size(), std::u16string_view(u"Error connecting with SSL.\r\n").size());
  }
  // Host and certificate are right this time, but CaFile is not set, so the signing CA is unknown.
  FetcherSettings systemTrust = TestSettings();
  PageFetcher withoutTestCa(systemTrust);
  EXPECT_TRUE(FailureOf(withoutTestCa, "https://shop.test:" + port + "/secure.html")
                  .Message()
                  .starts_with(u"Error connecting with SSL.\r\n"));
}

}  // namespace
}  // namespace velkor
