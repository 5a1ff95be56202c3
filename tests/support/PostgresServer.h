#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace velkor::test {

// Debian's PostgreSQL run by a test: a cluster made with initdb (once per
// build, then copied) in a temporary folder, its server on a free port of
// 127.0.0.1 and a socket in that folder, never the machine's own cluster.
// initdb and the server refuse to run as root, so under root they run as the
// "postgres" user that the package makes. The server runs in the foreground,
// tied to the test: it ends with the object, and also when the test's process
// dies. Connections over TCP need the password; those over the socket do not.
class PostgresServer {
 public:
  static constexpr std::string_view kUser = "velkor";
  static constexpr std::string_view kPassword = "Test-Secret-31337";

  // Whether a commit waits for the disk. A test's data dies with it, so it
  // need not; a benchmark measures what a real server does.
  enum class Durability { UntilTheTestEnds, AsAServerKeepsIt };

  // Makes the cluster and starts the server.
  explicit PostgresServer(Durability durability = Durability::UntilTheTestEnds);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  int Port() const { return port_; }
  // A postgresql:// URI of the database over TCP, as kUser with kPassword.
  std::string Uri(std::string_view database) const;
  // Makes an empty database.
  void CreateDatabase(std::string_view database) const;
  // Runs statements as kUser over the socket, for a test's own set-up and checks.
  // Gives the first column of the last statement's rows, one a line.
  std::string Query(std::string_view database, std::string_view sql) const;

  // Stops the server (a fast shutdown: sessions are ended) and starts it
  // again on the same port with the same data.
  void Stop();
  void Start();
  // Restarts the server with TLS, with a copy of the certificate and its key.
  void ServeTls(const std::filesystem::path& certificate, const std::filesystem::path& key);

 private:
  TempDir folder_;
  std::filesystem::path binaries_;
  int port_ = 0;
  Durability durability_;
  std::vector<std::string> tlsOptions_;
  pid_t pid_ = -1;
};

}  // namespace velkor::test
