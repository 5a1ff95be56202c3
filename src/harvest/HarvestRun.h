#pragma once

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
#include "harvest/SearchSettings.h"

namespace velkor {

// The harvest behind the Start and Stop buttons. Everything runs on the
// window's thread, and other handlers run inside Start while a page is being
// fetched; so the window keeps one run for its whole life, and Stop reaches
// the harvest in progress through SearchRunning.
class HarvestRun {
 public:
  // marketDomain ends a seller link in a results page.
  HarvestRun(HarvestWindow& window, PageSource& pages,
             std::u16string marketDomain = CompiledMarketSettings().MarketDomain);

  // Searches every keyword of settings over its PageCount results pages at its
  // SearchEndpoint. The filter texts of the status lines and the priority of
  // the rows are the window's as it goes (LiveSettings). A failed results page
  // leaves here as its failure, with the rows appended so far kept. A call made
  // while a run is in progress returns at once.
  void Start(const SearchSettings& settings);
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
  void RunSearches(const SearchSettings& settings);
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
  // The entry's fields, its status line written; fills in what the entry
  // gave, so that an abandoned entry still tells what it had.
  ShopRecord ReadEntry(std::u16string_view entry, const std::u16string& sType, int iPageIndex,
                       HandledEntry& handled);
  // Whether the entry's shop page is to be requested: it has one, and it did
  // not fail before in this run (then the entry is left with it).
  bool WantsShopPage(const ShopRecord& record, ShopOutcome& outcome) const;
  // Fetches the shop page and appends the row the entry gives.
  void HandleShop(ShopRecord record, HandledEntry& handled, const std::u16string& shopScheme,
                  ShopOutcome& outcome);
  // The contact; none when the page could not be had for a reason that passes.
  std::optional<std::u16string> ReadShopContact(const std::u16string& shopAddress);
  ShopRecord AppendRow(ShopRecord record, const std::u16string& shopScheme);
  template <typename Call>
  void Tell(const Call& call);

  HarvestWindow& window_;
  PageSource& pages_;
  std::u16string marketDomain_;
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
