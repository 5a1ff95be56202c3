#include "TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velkor::test {

namespace {

void RunOpenssl(const std::string& arguments) {
  const std::string command = "openssl " + arguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder,
                                      const std::string& hostName) {
  TestCertificates made{folder / "ca.pem", folder / "server.pem", folder / "server.key",
                        folder / "self.pem", folder / "self.key"};
  const std::filesystem::path caKey = folder / "ca.key";
  const std::filesystem::path request = folder / "server.csr";
  const std::filesystem::path extensions = folder / "server.ext";
  std::ofstream(extensions) << "subjectAltName=DNS:" << hostName << "\n";
  RunOpenssl("req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Velkor Test CA' -keyout " +
             Quoted(caKey) + " -out " + Quoted(made.CaCertificate));
  RunOpenssl("req -newkey rsa:2048 -nodes -subj '/CN=" + hostName + "' -keyout " +
             Quoted(made.ServerKey) + " -out " + Quoted(request));
  RunOpenssl("x509 -req -days 2 -in " + Quoted(request) + " -CA " + Quoted(made.CaCertificate) +
             " -CAkey " + Quoted(caKey) + " -CAcreateserial -out " +
             Quoted(made.ServerCertificate) + " -extfile " + Quoted(extensions));
  RunOpenssl("req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=" + hostName +
             "' -addext 'subjectAltName=DNS:" + hostName + "' -keyout " +
             Quoted(made.SelfSignedKey) + " -out " + Quoted(made.SelfSignedCertificate));
  return made;
}

}  // namespace velkor::test
