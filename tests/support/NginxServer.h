#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace velkor::test {

// Debian's nginx run by a test: its own configuration, pid file and logs in a
// temporary folder, in the foreground, on free ports of 127.0.0.1.
class NginxServer {
 public:
  NginxServer();
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  // The folder for the configuration, the logs, and any files to serve.
  const std::filesystem::path& Folder() const { return folder_.Path(); }
  // A port that nothing listens on now, for a "listen" line of the server blocks.
  int FreePort();
  // Starts nginx with these server blocks inside its "http" block, and waits
  // until it accepts connections on every port taken with FreePort.
  void Start(std::string_view serverBlocks);
  // Stops nginx and waits for it to end.
  void Stop();
  // The access log: one line per request, "$connection $connection_requests $request".
  // nginx writes a request's line only after sending its response, so a client
  // can be quicker: this waits until the log holds the lines of this many
  // requests, or 10 s, and then gives what it holds.
  std::string AccessLogOfRequests(std::size_t requests) const;

 private:
  TempDir folder_;
  std::vector<int> ports_;
  pid_t pid_ = -1;
};

}  // namespace velkor::test
