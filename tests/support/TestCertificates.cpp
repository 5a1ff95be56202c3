/*
 * Makes throwaway certificates by building openssl command lines and running them through the
 * shell. The order matters: the authority's key and certificate come first, then the server's key
 * and signing request, then the certificate that the authority signs from them. The self-signed
 * pair depends on none of these. A failing command throws and leaves the files made so far in the
 * folder.
 */
#include "support/TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velkor::test {

namespace {

// Runs the openssl command with the arguments written into it.
class Openssl {
 public:
  Openssl() { command_ << "openssl"; }
  Openssl& operator<<(const char* arguments) {
    command_ << ' ' << arguments;
    return *this;
  }
  Openssl& operator<<(const std::string& arguments) {
    command_ << ' ' << arguments;
    return *this;
  }
  Openssl& operator<<(const std::filesystem::path& path) {
    // The quotes keep a path with spaces together as one shell argument.
    command_ << " '" << path.string() << "'";
    return *this;
  }
  void Run() {
    // The redirection goes into the same stream, so an Openssl object serves for one Run.
    command_ << " >/dev/null 2>&1";
    if (std::system(command_.str().c_str()) != 0)
      throw std::runtime_error("failed: " + command_.str());
  }

 private:
  std::ostringstream command_;
};

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder,
                                      const std::string& hostName) {
  TestCertificates made{folder / "ca.pem", folder / "server.pem", folder / "server.key",
                        folder / "self.pem", folder / "self.key"};
  const std::filesystem::path caKey = folder / "ca.key";
  const std::filesystem::path request = folder / "server.csr";
  const std::filesystem::path extensions = folder / "server.ext";
  const std::string subject = "'/CN=" + hostName + "'";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // openssl reads it.
  std::ofstream(extensions) << "subjectAltName=DNS:" << hostName << "\n";
  (Openssl() << "req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Velkor Test CA' -keyout"
             << caKey << "-out" << made.CaCertificate)
      .Run();
  (Openssl() << "req -newkey rsa:2048 -nodes -subj" << subject << "-keyout" << made.ServerKey
             << "-out" << request)
      .Run();
  (Openssl() << "x509 -req -days 2 -in" << request << "-CA" << made.CaCertificate << "-CAkey"
             << caKey << "-CAcreateserial -out" << made.ServerCertificate << "-extfile"
             << extensions)
      .Run();
  (Openssl() << "req -x509 -newkey rsa:2048 -nodes -days 2 -subj" << subject
             << "-addext 'subjectAltName=DNS:" + hostName + "' -keyout" << made.SelfSignedKey
             << "-out" << made.SelfSignedCertificate)
      .Run();
  return made;
}

}  // namespace velkor::test
