#pragma once

#include <optional>
#include <string>

#include "harvest/ShopRecord.h"

namespace velkor {

// A results page's place in the harvest: the keyword's index in the split
// keyword list and the page index, both from 0. Harvest order is keyword, then
// page, then entry.
struct PagePlace {
  int KeywordIndex = 0;
  int PageIndex = 0;

  friend auto operator<=>(const PagePlace&, const PagePlace&) = default;
};

// An entry's place in the harvest: its results page and its number there,
// from 1 in page order.
struct EntryPlace {
  PagePlace Page;
  int EntryNumber = 0;

  friend auto operator<=>(const EntryPlace&, const EntryPlace&) = default;
};

// One entry the run has done with.
struct HandledEntry {
  EntryPlace Place;
  std::u16string ShopUrl;  // as the entry gives it; empty when it has none or was not read
  // The row appended for it, RowNumber included; none when it gave no row.
  std::optional<ShopRecord> Row;
};

// What a harvest run tells about itself, as it happens, on the run's thread.
// The progress line reads the run through this, never through the URLs it
// fetches; what a plan keeps comes through the plan's own calls (HarvestPlan),
// each before the observers hear of the same step.
//
// For every results page the run requests, in harvest order:
//   PageBegun, before the request (and before its user agent is set);
//   PageCut, once the page has been fetched and cut into its entries, with
//     the number of them that the run handles: the first ones in page order,
//     at most 20, which the run decides;
//   EntryHandled, once for each entry handled, in page order;
//   PageFinished, once every entry that the run handles on this page is
//     handled or was handled before; also for a page without entries, right
//     after its PageCut.
//   PageHeldBack, in place of PageFinished, for a page whose entries are gone
//     through but one of them was left for a later run (EntryLeft).
// A page whose fetch fails gets PageBegun only. A page left early (Stop, or a
// failure leaving the run) gets no PageFinished. A page that the plan skips
// (HarvestPlan::NextPage) gets no call at all.
//
// EntryHandled comes after the entry's row, if any, has been appended and
// before the pause that follows the entry; an entry that a failure abandoned
// is handled too, without a row. An entry that the plan says was handled
// before is skipped without a call. An entry that does not come to its end
// (a failure that leaves the run) gets no call.
//
// ShopUnavailable comes for an entry whose shop page could not be had for a
// reason that passes, before its EntryHandled or its EntryLeft. EntryLeft
// comes in place of EntryHandled for an entry that the plan leaves for a later
// run (HarvestPlan::LeavesUnavailableShops); its pause still follows.
//
// A failure thrown by an observer is not swallowed by the entry's guard: it
// leaves the run as a failed results page does, the rows so far kept. The
// calls have empty defaults, so an observer overrides only what it reads.
class HarvestObserver {
 public:
  virtual ~HarvestObserver() = default;

  virtual void PageBegun(const PagePlace& /*page*/, const std::u16string& /*url*/) {}
  virtual void PageCut(const PagePlace& /*page*/, int /*entriesToHandle*/) {}
  virtual void EntryHandled(const HandledEntry& /*entry*/) {}
  virtual void PageFinished(const PagePlace& /*page*/) {}
  virtual void ShopUnavailable(const HandledEntry& /*entry*/) {}
  virtual void EntryLeft(const HandledEntry& /*entry*/) {}
  virtual void PageHeldBack(const PagePlace& /*page*/) {}
};

}  // namespace velkor
