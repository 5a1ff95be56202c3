// 1,000 sequential GETs of a 300 KB page from a local nginx over one kept-alive
// connection: the fetcher's transport, the whole Get with decoding, a raw-socket
// HTTP/1.1 loop as the floor, and the curl tool fetching the same URLs in one
// invocation. With --peak-memory: one Get of a 30 MB page, with its peak memory.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "net/CurlTransport.h"
#include "net/PageFetcher.h"
#include "net/RequestHead.h"
#include "net/ResolveUrl.h"
#include "support/NginxServer.h"

namespace {

constexpr int kFetches = 1000;
constexpr size_t kPageSize = 300 * 1024;
constexpr size_t kBigPageSize = 30 * 1024 * 1024;

// A page of Chinese and ASCII text in UTF-8, like a results page, of about size bytes.
void WritePage(const std::filesystem::path& path, size_t size) {
  std::ofstream file(path, std::ios::binary);
  file << "<html><head><title>\xe5\xba\x97\xe9\x93\xba</title></head><body>\n";
  const std::string line =
      "<li class=\"shop\"><a href=\"//shop.test/item?id=12345\">\xe5\x85\xa8\xe5\x9b\xbd"
      "\xe7\x9c\x81\xe5\xb8\x82 shop entry</a> sales 1234 \xe4\xb8\xbb\xe8\x90\xa5</li>\n";
  // The count starts at 60, just under the 62 bytes of the opening and closing lines together, so
  // the finished file is never shorter than size. BM_FetcherTransfer relies on this when it
  // rejects bodies below kPageSize.
  for (size_t written = 60; written < size; written += line.size())
    file << line;
  file << "</body></html>\n";
}

// nginx serving the pages on a free port, for the whole run.
class Site {
 public:
  // The page and the port must exist before Start, since the configuration names both the folder
  // and the port. The keepalive_requests value lets one connection carry 100 rounds of kFetches
  // before nginx closes it.
  Site() {
    const std::filesystem::path www = nginx_.Folder() / "www";
    std::filesystem::create_directories(www);
    WritePage(www / "page.html", kPageSize);
    port_ = nginx_.FreePort();
    nginx_.Start(
        "types { text/html html; }\ncharset utf-8;\naccess_log off;\n"
        "keepalive_requests 100000;\n"
        "server { listen 127.0.0.1:" +
        std::to_string(port_) + "; root " + www.string() + "; }\n");
  }
  void AddBigPage() { WritePage(nginx_.Folder() / "www" / "big.html", kBigPageSize); }
  int Port() const { return port_; }
  // The query makes each URL different, while nginx still serves the same static file for all of
  // them.
  std::string Url(int i) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/page.html?i=" + std::to_string(i);
  }
  const std::filesystem::path& Folder() const { return nginx_.Folder(); }

 private:
  velkor::test::NginxServer nginx_;
  int port_ = 0;
};

// Built on the first call and kept until the program exits, so the benchmarks share one server and
// one port.
Site& TheSite() {
  static Site site;
  return site;
}

// Widens byte by byte without decoding, so it is right only for ASCII, such as the URLs built
// here.
std::u16string Utf16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

void BM_FetcherTransfer(benchmark::State& state) {
  velkor::CurlTransport transport({});
  velkor::UrlTarget target;
  size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFetches; ++i) {
      target = velkor::ResolveUrl(target, Utf16(TheSite().Url(i)));
      const velkor::HttpExchange exchange =
          transport.Exchange({target.Host, target.Port, false, velkor::RequestTargetBytes(target),
                              velkor::RequestHeaderLines(target, u"bench", u"")});
      // A failed or short transfer ends the run, because counting it would make the transport look
      // faster than it is.
      if (exchange.Failure || exchange.Body.size() < kPageSize)
        throw std::runtime_error("transfer failed");
      bytes += exchange.Body.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_PageFetcherGet(benchmark::State& state) {
  velkor::PageFetcher fetcher;
  size_t characters = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFetches; ++i)
      characters += fetcher.Get(Utf16(TheSite().Url(i))).size();
  }
  // Using the summed lengths keeps the decoded texts from being optimized away as unused.
  benchmark::DoNotOptimize(characters);
}

// The floor: one kept-alive connection, the request written once, the
// response read by its Content-Length straight into memory.
void BM_RawSocketLoop(benchmark::State& state) {
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(TheSite().Port()));
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("connect failed");
  const int on = 1;
  // Sends each small request at once instead of letting Nagle's algorithm hold it back for an
  // outstanding acknowledgement.
  setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::string buffer(65536, '\0');
  for (auto _ : state) {
    for (int i = 0; i < kFetches; ++i) {
      // HTTP/1.1 keeps the connection open by default, so Host is the only header needed.
      const std::string request =
          "GET /page.html?i=" + std::to_string(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      send(connection, request.data(), request.size(), 0);
      std::string received;
      size_t headEnd = std::string::npos;
      size_t total = 0;
      // total stays 0 until the head is complete, so the first condition drives the loop until
      // then and the second until the body is in. The response must be read to its exact end, or
      // its remaining bytes would be taken for the start of the next one.
      while (headEnd == std::string::npos || received.size() < total) {
        const ssize_t n = recv(connection, buffer.data(), buffer.size(), 0);
        if (n <= 0)
          throw std::runtime_error("connection ended");
        received.append(buffer.data(), static_cast<size_t>(n));
        // The search covers everything received so far, so a blank line split between two recv
        // calls is still found. Once it is found, the search is not repeated.
        if (headEnd == std::string::npos &&
            (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
          // The header name with its colon and space is 16 characters long, and stoul stops at the
          // carriage return after the digits. With headEnd at 236 and a length of 307300, total is
          // 236 + 4 + 307300 = 307540.
          const size_t length = received.find("Content-Length: ");
          total = headEnd + 4 + std::stoul(received.substr(length + 16));
          received.reserve(total);
        }
      }
      benchmark::DoNotOptimize(received.data());
    }
  }
  close(connection);
}

// The curl command-line tool fetching the same 1,000 URLs in one invocation.
void BM_CurlTool(benchmark::State& state) {
  const std::filesystem::path config = TheSite().Folder() / "curl.config";
  {
    // The enclosing block closes the file, and so flushes it, before curl reads it. Every URL has
    // its own output line, which sends its body to /dev/null.
    std::ofstream file(config);
    for (int i = 0; i < kFetches; ++i)
      file << "url = \"" << TheSite().Url(i) << "\"\noutput = \"/dev/null\"\n";
  }
  // The noproxy option keeps a proxy set in the environment out of the measurement. The path
  // stands in single quotes for the shell, so it must not contain one itself.
  const std::string command = "curl --silent --noproxy '*' --config '" + config.string() + "'";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("curl failed");
    // The work happens in a child process, so the time is taken by hand around the whole command,
    // start-up of the shell and curl included. It counts only because the registration asks for
    // UseManualTime.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

BENCHMARK(BM_FetcherTransfer)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PageFetcherGet)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_RawSocketLoop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CurlTool)->Unit(benchmark::kMillisecond)->MinTime(3)->UseManualTime();

// Looks the field up by its name plus the colon and returns -1 if it is absent. For "VmRSS:   5120
// kB", stol skips the blanks, stops before the unit and gives 5120.
long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":"))
      return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Peak memory of one Get of a 30 MB page, decoding included, above what the
// process held before it.
int MeasurePeakMemory() {
  TheSite().AddBigPage();
  velkor::PageFetcher fetcher;
  // A first small Get brings the fetcher's one-time allocations into the baseline, so they are not
  // charged to the big page.
  fetcher.Get(Utf16(TheSite().Url(0)));
  // Writing 5 here makes Linux reset the peak resident size to the current one; otherwise VmHWM
  // could still report an earlier peak. The temporary stream closes at the end of the statement,
  // so the reset is done before the next reading.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKilobytes("VmRSS");
  const size_t characters =
      fetcher.Get(Utf16("http://127.0.0.1:" + std::to_string(TheSite().Port()) + "/big.html"))
          .size();
  const long peak = StatusKilobytes("VmHWM");
  const double pageMb = static_cast<double>(kBigPageSize) / (1024 * 1024);
  // The status fields are in kilobytes. A growth of 92160 gives 90 MB, which is 3.00 times the 30
  // MB page.
  const double grownMb = static_cast<double>(peak - before) / 1024;
  std::printf(
      "30 MB page (%zu characters): peak memory of the Get %.1f MB = %.2f times the page "
      "(target: under 4)\n",
      characters, grownMb, grownMb / pageMb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--peak-memory")
    return MeasurePeakMemory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
