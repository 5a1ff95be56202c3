/*
 * Answers page requests from in-memory tables keyed by the exact URL. Get records the request,
 * runs the whileWaiting callback, and then looks for a failure, a page and a redirect in that
 * order, so a callback can still change the answer to its own request. A Get started from inside
 * the callback is refused.
 */
#include "MemoryPageSource.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/Failure.h"
#include "platform/Utf.h"

namespace velkor::test {

void MemoryPageSource::Serve(const std::u16string& url, std::u16string page) {
  pages_[url] = std::move(page);
}

void MemoryPageSource::Fail(const std::u16string& url, std::u16string message) {
  failures_[url] = std::move(message);
}

void MemoryPageSource::Redirect(const std::u16string& url, std::u16string finalUrl) {
  finalUrls_[url] = std::move(finalUrl);
}

void MemoryPageSource::SetUserAgent(const std::u16string& userAgent) {
  userAgent_ = userAgent;
}

FetchedPage MemoryPageSource::Get(const std::u16string& url) {
  if (waiting_) {
    ADD_FAILURE() << "a second request started while one was waiting: " << ToUtf8(url);
    throw Failure(u"a second request while one was waiting");
  }
  // Recorded before the lookup, so failed requests appear in the log too.
  requests_.push_back({url, userAgent_});
  if (whileWaiting) {
    waiting_ = true;
    try {
      whileWaiting(url);
    } catch (...) {
      // Without this reset, a callback that throws would make the next Get look like an
      // overlapping request.
      waiting_ = false;
      throw;
    }
    waiting_ = false;
  }
  if (const auto failure = failures_.find(url); failure != failures_.end()) {
    throw Failure(failure->second);
  }
  if (const auto page = pages_.find(url); page != pages_.end()) {
    const auto redirect = finalUrls_.find(url);
    return {page->second, redirect == finalUrls_.end() ? url : redirect->second};
  }
  throw Failure(u"HTTP/1.1 404 Not Found");
}

std::vector<std::u16string> MemoryPageSource::RequestedUrls() const {
  std::vector<std::u16string> urls;
  for (const Request& request : requests_) {
    urls.push_back(request.url);
  }
  return urls;
}

}  // namespace velkor::test
