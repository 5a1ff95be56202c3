#pragma once

#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/HarvestObserver.h"
#include "harvest/HarvestPlan.h"
#include "harvest/HarvestWindow.h"
#include "harvest/MarketSettings.h"
#include "harvest/PageSource.h"

namespace velkor {

// The harvest behind the Start and Stop buttons. Everything runs on the
// window's thread, and other handlers run inside Start while a page is being
// fetched; so the window keeps one run for its whole life, and Stop reaches
// the harvest in progress through SearchRunning.
class HarvestRun {
 public:
  HarvestRun(HarvestWindow& window, PageSource& pages,
             MarketSettings market = CompiledMarketSettings());

  // Searches every keyword over PageCount results pages. A failed results page
  // leaves here as its failure, with the rows appended so far kept. A call made
  // while a run is in progress returns at once.
  void Start();
  // Ends the handling of entries; the run still fetches its remaining pages.
  void Stop() { searchRunning_ = false; }

  // The plan stays the run's until another is set; it outlives the run.
  void SetPlan(HarvestPlan& plan) { plan_ = &plan; }
  // Observers are told in the order they were added; each outlives the run.
  void AddObserver(HarvestObserver& observer) { observers_.push_back(&observer); }

  bool SearchRunning() const { return searchRunning_; }
  int NextRowIndex() const { return nextRowIndex_; }
  bool InProgress() const { return inProgress_; }

 private:
  void RunSearches(int pageCount);
  // Handles one results page: sUrl from BuildSearchUrl, sType the raw keyword,
  // iPageIndex counted from 0.
  // place is where the page stands in the harvest.
  void GetPageInfo(const std::u16string& sUrl, const std::u16string& sType, int iPageIndex,
                   const PagePlace& place);
  // What became of an entry's shop page beyond its contact.
  struct ShopOutcome {
    bool Unavailable = false;  // it failed for a reason that passes
    bool Left = false;         // the entry is left for a later run
  };
  // Fills in what the entry gave as it goes, so that an abandoned entry still
  // tells what it had.
  void HandleEntry(std::u16string_view entry, const std::u16string& sType, int iPageIndex,
                   HandledEntry& handled, const std::u16string& shopScheme, ShopOutcome& outcome);
  // A plan's failure inside an entry, on its way past the entry's guard.
  struct PlanFailure {
    std::exception_ptr Cause;
  };
  bool PlanTakesShop(const std::u16string& shopUrl);
  // The contact; none when the page could not be had for a reason that passes.
  std::optional<std::u16string> ReadShopContact(const std::u16string& shopAddress);
  ShopRecord AppendRow(ShopRecord record, const std::u16string& shopScheme);
  template <typename Call>
  void Tell(const Call& call);

  HarvestWindow& window_;
  PageSource& pages_;
  MarketSettings market_;
  HarvestPlan plainPlan_;
  HarvestPlan* plan_ = &plainPlan_;
  std::vector<HarvestObserver*> observers_;
  // Shops whose page could not be had in this run, for a plan that leaves them.
  std::set<std::u16string> unavailableShops_;
  bool searchRunning_ = false;
  int nextRowIndex_ = 1;
  bool inProgress_ = false;
};

}  // namespace velkor
