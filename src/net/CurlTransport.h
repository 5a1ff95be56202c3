#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/FetchFailure.h"
#include "net/FetcherSettings.h"
#include "net/ResponseHead.h"

namespace velkor {

// Where one GET goes and what it sends.
struct HttpRequest {
  std::u16string Host;
  int Port = 0;
  bool Tls = false;
  std::string Target;
  std::vector<std::string> HeaderLines;
  // When the fetch that sends this request must have ended.
  std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
};

// What came back for one request.
struct HttpExchange {
  // The head of the final response, when one was read.
  std::optional<ResponseHead> Head;
  // The headers of the "100 Continue" heads before it.
  std::vector<HttpHeaders> InterimHeads;
  std::string Body;
  // Set when the exchange failed; a head may still have been read.
  std::optional<std::u16string> Failure;
  // The server closed the connection before the response was complete.
  bool ClosedEarly = false;
  Transience FailureTransience = Transience::Lasting;
};

// Moves one request at a time over at most one open connection, through
// libcurl's multi interface, serving the message pump while it waits.
class CurlTransport {
 public:
  explicit CurlTransport(FetcherSettings settings);
  ~CurlTransport();
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // Raises a FetchFailure when the host does not resolve; every later failure
  // is reported in the exchange.
  HttpExchange Exchange(const HttpRequest& request);

 private:
  struct Connection {
    std::string UrlHost;
    int Port = 0;
    bool Tls = false;
    bool operator==(const Connection&) const = default;
  };
  struct Transfer;

  void CloseConnection();
  void PrepareConnection(const HttpRequest& request, const Connection& wanted);
  CURLcode Run(Transfer& transfer);

  FetcherSettings settings_;
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> resolve_;
  std::optional<Connection> connection_;
};

}  // namespace velkor
