#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "HostAddress.h"

namespace velkor {

// How the fetcher reaches servers and serves the window; the defaults are the program's.
struct FetcherSettings {
  // Serves the window's messages while a fetch waits.
  std::function<void()> MessagePump;
  HostResolver Resolver = ResolveWithSystem;
  std::chrono::milliseconds ConnectTimeout{120000};
  // A file of trusted CA certificates in place of the system's trust store.
  std::string CaFile;
};

}  // namespace velkor
