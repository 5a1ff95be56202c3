// A stand-in for the marketplace on 127.0.0.1, for trying the program without
// the real one: stand-in-marketplace [--hostile|--throttle] [port]. Port 0 takes a free
// one; the first line printed names the address. Prints every request head it
// gets and runs until interrupted; several programs can use it at once.
// --hostile makes it misbehave in every way a marketplace server might;
// --throttle turns every tenth request away with a 429 and "Retry-After: 1",
// and every other 25th with a 503 without it.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "platform/Utf.h"
#include "support/StandInMarketplace.h"

namespace {

constexpr int kDefaultPort = 8931;

velkor::test::StandInMarketplace::Options OptionsFromArguments(int argc, char** argv) {
  velkor::test::StandInMarketplace::Options options;
  options.port = kDefaultPort;
  int next = 1;
  if (next < argc && std::string(argv[next]) == "--hostile") {
    options.hostile = true;
    ++next;
  } else if (next < argc && std::string(argv[next]) == "--throttle") {
    options.throttle = true;
    ++next;
  }
  if (next < argc) {
    const long port = std::strtol(argv[next++], nullptr, 10);
    if (port < 0 || port > 65535 || next < argc) {
      std::cerr << "usage: stand-in-marketplace [--hostile|--throttle] [port]\n";
      std::exit(2);
    }
    options.port = static_cast<int>(port);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  velkor::test::StandInMarketplace::Options options = OptionsFromArguments(argc, argv);
  // Several clients' heads come side by side; each is printed whole.
  std::mutex printing;
  options.onRequest = [&](const std::string& head) {
    const std::lock_guard lock(printing);
    std::cout << head << std::flush;
  };
  const velkor::test::StandInMarketplace marketplace(options);
  std::cout << "Stand-in marketplace at " << velkor::ToUtf8(marketplace.SearchEndpoint())
            << " (Ctrl+C ends it)\n\n"
            << std::flush;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  return 0;
}
