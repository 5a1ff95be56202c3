#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FetcherPageSource.h"
#include "app/RetryWaiter.h"
#include "app/RetryingPageSource.h"
#include "cli/HarvestOptions.h"
#include "cli/ProgressLine.h"
#include "harvest/HarvestObserver.h"
#include "harvest/HarvestRun.h"
#include "harvest/HarvestWindow.h"
#include "harvest/ResultList.h"
#include "net/PageFetcher.h"

namespace velkor {

// The window's part in a harvest, played on standard error. On a terminal one
// progress line is redrawn in place and ends with a summary; elsewhere every
// status line is a line of its own. Boxes become lines either way, and every
// text is printed as PrintableText. A stop signal abandons the run at once: the
// fetcher's message pump and the pause after each entry throw HarvestAbandoned
// once it came, as do the waits before a request is asked again. The progress
// follows what the run reports.
class ConsoleWindow : public HarvestWindow, private HarvestObserver, private RetryWaiter {
 public:
  explicit ConsoleWindow(const HarvestOptions& options);

  // Runs the harvest of the options' Settings; a failed results page leaves as
  // its failure, a stop signal as HarvestAbandoned, the rows so far kept
  // either way.
  void Run();

  ResultList& Results() override { return results_; }
  // The run, to give it a plan and more observers before Run.
  HarvestRun& Harvest() { return run_; }
  // True when the run requested results pages and none held a shop entry.
  bool NoResultsPageHeldEntries() const {
    return resultsPagesBegun_ > 0 && resultsPagesWithEntries_ == 0;
  }

  // Puts cookies from elsewhere (a cookie file) into the fetcher's store.
  void KeepCookies(const std::vector<Cookie>& cookies);
  // Work for the message pump while a fetch waits, such as keeping a shared
  // journal's claims.
  void AlsoWhileWaiting(std::function<void()> work) { alsoWhileWaiting_ = std::move(work); }
  // Waits without a request, for other workers: shows what for, redrawn with
  // the time waited on a terminal, elsewhere a line of its own when it
  // changes. A stop signal abandons the wait as it abandons a run.
  void WaitFor(const std::u16string& what, std::chrono::milliseconds duration);
  // Clears the waiting line from a terminal.
  void EndWaiting() { ClearLine(); }
  // Shop pages that still failed for a reason that passes after their repeats.
  int UnavailableShops() const { return unavailableShops_; }

 private:
  // Nothing changes them while a run goes on.
  std::u16string ShopTypeText() const override { return options_.Settings.ShopType; }
  std::u16string RegionText() const override { return options_.Settings.Region; }
  std::u16string RatingThresholdText() const override { return options_.Settings.RatingThreshold; }
  ContactPriority CurrentContactPriority() const override {
    return options_.Settings.ContactPriority;
  }
  void WriteStatusLine(const std::u16string& text) override;
  void ShowInformation(const std::u16string& text) override;
  void MakeLastRowVisible() override {}
  void Pause(std::chrono::milliseconds duration) override;

  void PageBegun(const PagePlace& page, const std::u16string& url) override;
  void PageCut(const PagePlace& page, int entriesToHandle) override;
  void EntryHandled(const HandledEntry& entry) override;
  void EntryLeft(const HandledEntry& entry) override;
  void ShopUnavailable(const HandledEntry&) override { ++unavailableShops_; }

  bool Wait(std::chrono::milliseconds duration, const std::u16string& reason) override;
  void Declined(std::chrono::seconds asked, const std::u16string& reason) override;

  void ServeWhileWaiting();
  void NoticeStopSignal();
  RunProgress Progress() const;
  void Draw();
  void ClearLine();
  void Write(std::string_view text);

  const HarvestOptions& options_;
  const std::vector<std::u16string> keywords_;
  const int pagesPerKeyword_;
  const bool terminal_;
  ResultList results_;
  PageFetcher fetcher_;
  FetcherPageSource pages_{fetcher_};
  RetryingPageSource retrying_;
  HarvestRun run_;
  std::chrono::steady_clock::time_point start_;
  std::int64_t pagesStarted_ = 0;  // the current page's place in harvest order, from 1
  int entriesOnPage_ = 0;
  int entriesToHandle_ = 0;  // on the current page, once it is cut
  std::u16string pageUrl_;
  int resultsPagesBegun_ = 0;
  int resultsPagesWithEntries_ = 0;
  std::string drawn_;
  std::function<void()> alsoWhileWaiting_;
  std::u16string waitingFor_;
  std::chrono::steady_clock::time_point waitingSince_;
  int unavailableShops_ = 0;
  // While a request waits to be asked again: why, how long, and until when.
  std::u16string retryReason_;
  std::chrono::milliseconds retryWait_{0};
  std::optional<std::chrono::steady_clock::time_point> retryUntil_;
};

}  // namespace velkor
