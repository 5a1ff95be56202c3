#pragma once

#include <string>
#include <string_view>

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

  bool SearchRunning() const { return searchRunning_; }
  int NextRowIndex() const { return nextRowIndex_; }
  bool InProgress() const { return inProgress_; }

 private:
  void RunSearches(int pageCount);
  // Handles one results page: sUrl from BuildSearchUrl, sType the raw keyword,
  // iPageIndex counted from 0.
  void GetPageInfo(const std::u16string& sUrl, const std::u16string& sType, int iPageIndex);
  void HandleEntry(std::u16string_view entry, const std::u16string& sType, int iPageIndex,
                   int entryNumber, const std::u16string& shopScheme);
  std::u16string ReadShopContact(const std::u16string& shopAddress);
  void AppendRow(ShopRecord record, const std::u16string& shopScheme);

  HarvestWindow& window_;
  PageSource& pages_;
  MarketSettings market_;
  bool searchRunning_ = false;
  int nextRowIndex_ = 1;
  bool inProgress_ = false;
};

}  // namespace velkor
