#include "net/PageFetcher.h"

#include <stdexcept>

#include "net/CurlFailure.h"
#include "net/CurlTransport.h"
#include "net/DecodeBody.h"
#include "net/RequestHead.h"
#include "net/ResolveUrl.h"
#include "platform/ScopedFlag.h"

namespace velkor {

namespace {

// A Get follows at most this many redirects less one.
constexpr int kRedirectMaximum = 15;

std::u16string DecodeResponse(const ResponseHead& head, std::string_view body) {
  return DecodeBody(FindHeader(head.Headers, u"Content-Type").value_or(u""), body);
}

}  // namespace

// totalTimeout_ is declared before transport_, so it is read before settings is moved from.
PageFetcher::PageFetcher(FetcherSettings settings)
    : totalTimeout_(settings.TotalTimeout),
      transport_(std::make_unique<CurlTransport>(std::move(settings))) {}

// Defined here because unique_ptr needs the complete CurlTransport to delete it.
PageFetcher::~PageFetcher() = default;

std::u16string PageFetcher::Get(std::u16string_view url) {
  if (fetching_)
    throw std::logic_error("PageFetcher::Get called while another Get is in progress");
  // The fetcher is busy for the length of one Get.
  const ScopedFlag fetching(fetching_);
  return Fetch(std::u16string(url));
}

std::u16string PageFetcher::Fetch(std::u16string url) {
  const auto deadline = std::chrono::steady_clock::now() + totalTimeout_;
  for (int redirects = 0;;) {
    target_ = ResolveUrl(target_, url);
    const HttpRequest request{
        target_.Host,
        target_.Port,
        UsesTls(target_),
        RequestTargetBytes(target_),
        RequestHeaderLines(target_, userAgent_, cookies_.CookieHeader(target_)),
        deadline};
    HttpExchange exchange = transport_->Exchange(request);
    for (const HttpHeaders& interim : exchange.InterimHeads)
      cookies_.TakeCookies(interim, target_);
    if (!exchange.Head)
      throw FetchFailure(exchange.Failure.value_or(std::u16string(kClosedGracefully)),
                         exchange.FailureTransience);
    const ResponseHead& head = *exchange.Head;
    cookies_.TakeCookies(head.Headers, target_);
    const StatusVerdict verdict = JudgeStatus(head);
    // A cut body still counts for a redirect, which drops it, and for an
    // error status, which reports what came.
    const bool cutOnly = exchange.ClosedEarly && verdict != StatusVerdict::Success;
    if (exchange.Failure && !cutOnly)
      throw FetchFailure(*exchange.Failure, exchange.FailureTransience);
    if (verdict == StatusVerdict::Success)
      return DecodeResponse(head, exchange.Body);
    if (verdict == StatusVerdict::Failure)
      throw FetchFailure(head.StatusLine, head.StatusCode, head.Headers,
                         DecodeResponse(head, exchange.Body));
    if (++redirects >= kRedirectMaximum)
      throw FetchFailure(u"Too many redirects.");
    url = *FindHeader(head.Headers, u"Location");
  }
}

}  // namespace velkor
