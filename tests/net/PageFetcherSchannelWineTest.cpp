// Runs the Windows build's Schannel tests (PageFetcherSchannelTest.cpp) under
// Wine against nginx, a Linux program that a Windows program cannot start.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../cli/Program.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace velkor::test {
namespace {

TEST(PageFetcherSchannelUnderWine, PassesAgainstNginxWithTheTestCa) {
  NginxServer nginx;
  const std::filesystem::path www = nginx.Folder() / "www";
  std::filesystem::create_directories(www);
  std::ofstream(www / "secure.html", std::ios::binary) << "<html><body>secure page</body></html>";
  const TestCertificates certificates = MakeTestCertificates(nginx.Folder(), "shop.test");
  const int http = nginx.FreePort();
  const int https = nginx.FreePort();
  const int selfSigned = nginx.FreePort();
  const std::string root = "root " + www.string() + ";\n";
  nginx.Start("server { listen 127.0.0.1:" + std::to_string(http) + "; " + root +
              "  location = /to-tls { return 302 https://shop.test:" + std::to_string(https) +
              "/secure.html; }\n}\n"
              "server { listen 127.0.0.1:" +
              std::to_string(https) + " ssl; " + root + "  ssl_certificate " +
              certificates.ServerCertificate.string() + ";\n  ssl_certificate_key " +
              certificates.ServerKey.string() + ";\n}\n" +
              "server { listen 127.0.0.1:" + std::to_string(selfSigned) + " ssl; " + root +
              "  ssl_certificate " + certificates.SelfSignedCertificate.string() +
              ";\n  ssl_certificate_key " + certificates.SelfSignedKey.string() + ";\n}\n");
  const TempDir folder;
  Program tests({"/usr/bin/env",
                 "VELKOR_NGINX_PORTS=" + std::to_string(http) + " " + std::to_string(https) + " " +
                     std::to_string(selfSigned),
                 "VELKOR_TEST_CA=" + certificates.CaCertificate.string(), VELKOR_WINE_RUN,
                 VELKOR_SCHANNEL_TESTS},
                folder.Path());
  EXPECT_EQ(tests.Wait(), 0) << tests.StandardOutput() << tests.StandardError();
  EXPECT_NE(tests.StandardOutput().find("[  PASSED  ] 2 tests."), std::string::npos)
      << tests.StandardOutput();
}

}  // namespace
}  // namespace velkor::test
