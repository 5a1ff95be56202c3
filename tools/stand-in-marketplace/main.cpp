// A stand-in for the marketplace on 127.0.0.1, for trying the program without
// the real one: stand-in-marketplace [port]. Prints every request head it gets
// and runs until interrupted.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "StandInMarketplace.h"
#include "Utf.h"

namespace {

constexpr int kDefaultPort = 8931;

int PortFromArguments(int argc, char** argv) {
  if (argc < 2) {
    return kDefaultPort;
  }
  const long port = std::strtol(argv[1], nullptr, 10);
  if (port < 1 || port > 65535) {
    std::cerr << "usage: stand-in-marketplace [port]\n";
    std::exit(2);
  }
  return static_cast<int>(port);
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  velkor::test::StandInMarketplace::Options options;
  options.port = PortFromArguments(argc, argv);
  options.onRequest = [](const std::string& head) { std::cout << head << std::flush; };
  const velkor::test::StandInMarketplace marketplace(options);
  std::cout << "Stand-in marketplace at " << velkor::ToUtf8(marketplace.SearchEndpoint())
            << " (Ctrl+C ends it)\n\n"
            << std::flush;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  return 0;
}
