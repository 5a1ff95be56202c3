#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "net/CookieStore.h"
#include "net/FetchFailure.h"
#include "net/FetcherSettings.h"
#include "net/UrlTarget.h"

namespace velkor {

class CurlTransport;

// The program's one HTTP client: fetches a page with GET, follows redirects,
// keeps cookies and one connection, and gives back the body as text.
class PageFetcher {
 public:
  explicit PageFetcher(FetcherSettings settings = {});
  ~PageFetcher();
  PageFetcher(const PageFetcher&) = delete;
  PageFetcher& operator=(const PageFetcher&) = delete;

  // The decoded body of the final response for url; raises a FetchFailure.
  // Serves the message pump while it waits. Calling it while another Get of
  // this fetcher is in progress is a programming error: it raises std::logic_error.
  std::u16string Get(std::u16string_view url);

  // The "User-Agent" header of every later request.
  void SetUserAgent(std::u16string userAgent) { userAgent_ = std::move(userAgent); }

  // The store of the cookies sent and taken, also for cookies from elsewhere (a cookie file).
  CookieStore& Cookies() { return cookies_; }

  // Where the last request went; relative URLs resolve against it.
  const UrlTarget& CurrentTarget() const { return target_; }

 private:
  std::u16string Fetch(std::u16string url);

  std::chrono::milliseconds totalTimeout_;
  std::unique_ptr<CurlTransport> transport_;
  CookieStore cookies_;
  UrlTarget target_;
  std::u16string userAgent_ = u"Mozilla/3.0 (compatible; Indy Library)";
  bool fetching_ = false;
};

}  // namespace velkor
