#pragma once

#include <string>

#include "harvest/PageSource.h"
#include "net/PageFetcher.h"

namespace velkor {

// A program's one PageFetcher as the harvest's page source.
class FetcherPageSource : public PageSource {
 public:
  explicit FetcherPageSource(PageFetcher& fetcher) : fetcher_(fetcher) {}

  std::u16string Get(const std::u16string& url) override { return fetcher_.Get(url); }
  void SetUserAgent(const std::u16string& userAgent) override { fetcher_.SetUserAgent(userAgent); }

 private:
  PageFetcher& fetcher_;
};

}  // namespace velkor
