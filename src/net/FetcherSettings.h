#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "net/HostAddress.h"

namespace velkor {

// What has just arrived when the receive hook is called.
enum class Received { HeaderLine, BodyBlock };

// How the fetcher reaches servers and serves the window; the defaults are the program's.
struct FetcherSettings {
  // Serves the window's messages while a fetch waits.
  std::function<void()> MessagePump;
  HostResolver Resolver = ResolveWithSystem;
  std::chrono::milliseconds ConnectTimeout{120000};
  // A fetch fails with "Read timed out." when no byte arrives for this long after the request
  // was sent or after the last byte received.
  std::chrono::milliseconds ReadTimeout{120000};
  // A fetch fails with "Read timed out." when it has not ended this long after it began, its
  // redirects included, however steadily the bytes come.
  std::chrono::milliseconds TotalTimeout = std::chrono::minutes(10);
  // A response body, kept or thrown away, holds at most this many bytes, far above any real
  // page; one byte more fails the fetch with "Response too large." and closes the connection.
  std::size_t MaxBodyBytes = 64 * 1024 * 1024;
  // A file of trusted CA certificates in place of the system's trust store.
  std::string CaFile;
  // Called with each header line and body block as it arrives, inside libcurl's callbacks; a
  // failure it raises ends the fetch like one of the fetcher's own there. Tests force them so.
  std::function<void(Received, std::string_view)> ReceiveHook;
};

}  // namespace velkor
