#pragma once

#include <string>

namespace velkor {

// A page as it was finally fetched.
struct FetchedPage {
  std::u16string Text;
  // Where the text came from, after any redirects.
  std::u16string FinalUrl;
};

// Where the harvest gets its pages: the window's one PageFetcher in the program,
// an in-memory source in tests.
class PageSource {
 public:
  virtual ~PageSource() = default;

  // The decoded page at url; throws a Failure when it cannot be had.
  virtual FetchedPage Get(const std::u16string& url) = 0;
  // The user agent of every later request.
  virtual void SetUserAgent(const std::u16string& userAgent) = 0;
};

}  // namespace velkor
