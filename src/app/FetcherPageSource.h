/*
 * Lets the harvest fetch through a PageFetcher, giving each page's text together with its URL.
 */
#pragma once

#include <string>
#include <utility>

#include "harvest/PageSource.h"
#include "net/PageFetcher.h"
#include "net/ResolveUrl.h"

namespace velkor {

// A program's one PageFetcher as the harvest's page source.
class FetcherPageSource : public PageSource {
 public:
  explicit FetcherPageSource(PageFetcher& fetcher) : fetcher_(fetcher) {}

  FetchedPage Get(const std::u16string& url) override {
    // Fetched first, so that the target read below belongs to this page.
    std::u16string text = fetcher_.Get(url);
    return {std::move(text), UrlOf(fetcher_.CurrentTarget())};
  }
  void SetUserAgent(const std::u16string& userAgent) override { fetcher_.SetUserAgent(userAgent); }

 private:
  // Borrowed, so the fetcher must outlive this object.
  PageFetcher& fetcher_;
};

}  // namespace velkor
