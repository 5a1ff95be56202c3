#pragma once

#include <filesystem>
#include <string>

namespace velkor::test {

// A certificate authority and server certificates made with the openssl
// command in a folder: one signed by the authority for a host name, and one
// that signs itself.
struct TestCertificates {
  std::filesystem::path CaCertificate;
  std::filesystem::path ServerCertificate;
  std::filesystem::path ServerKey;
  std::filesystem::path SelfSignedCertificate;
  std::filesystem::path SelfSignedKey;
};

// Makes them in folder; the signed certificate names hostName.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder,
                                      const std::string& hostName);

}  // namespace velkor::test
