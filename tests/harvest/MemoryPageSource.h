#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harvest/PageSource.h"

namespace velkor::test {

// Pages served from memory. Every request is recorded with the user agent it
// carried; a URL that was not served fails like a missing page.
class MemoryPageSource : public PageSource {
 public:
  struct Request {
    std::u16string url;
    std::u16string userAgent;
  };

  void Serve(const std::u16string& url, std::u16string page);
  void Fail(const std::u16string& url, std::u16string message);
  // The page of url comes from finalUrl, as after a redirect.
  void Redirect(const std::u16string& url, std::u16string finalUrl);

  FetchedPage Get(const std::u16string& url) override;
  void SetUserAgent(const std::u16string& userAgent) override;

  const std::vector<Request>& Requests() const { return requests_; }
  std::vector<std::u16string> RequestedUrls() const;

  // Runs while a request waits, as the window's message pump does; the source
  // throws if a second request starts meanwhile.
  std::function<void(const std::u16string& url)> whileWaiting;

 private:
  std::map<std::u16string, std::u16string> pages_;
  std::map<std::u16string, std::u16string> failures_;
  std::map<std::u16string, std::u16string> finalUrls_;
  std::vector<Request> requests_;
  std::u16string userAgent_;
  bool waiting_ = false;
};

}  // namespace velkor::test
