#pragma once

#include <optional>
#include <string>

#include "harvest/HarvestObserver.h"

namespace velkor {

// What a harvest run asks before doing work that may already be done, here or
// by another worker, and what it records once the work is done: a journal of
// an earlier run answers from what it holds, a journal shared by several
// workers from the claims it grants. The defaults are a plain run: every page,
// every entry, every shop, rows from 1, nothing recorded.
//
// The calls come on the run's thread, in harvest order, each right before
// the work it decides or right after the work it records, and outside the
// guard that keeps a broken entry from ending the run. Any of them may throw
// a Failure, which leaves the run as a failed results page does: a journal
// that cannot keep an entry, or a shared harvest that has failed elsewhere,
// ends the run that way.
//
// For each page that NextPage gives: PageFetched once it is fetched and cut,
// unless its fetch fails; then, for each of its entries to handle while the
// run goes on, HandledBefore, TakesShop for an entry with a shop address
// whose shop page is to be requested, and RecordEntry or LeaveEntry; then
// FinishPage or HoldBackPage, unless the page was left early (Stop, or a
// failure leaving the run).
class HarvestPlan {
 public:
  virtual ~HarvestPlan() = default;

  // Asked once when a run starts: the RowNumber of its first row.
  virtual int FirstRowIndex() { return 1; }

  // Asked when a pass over the harvest starts, with the harvest's size; the
  // run then asks for its pages with NextPage until none is left.
  virtual void BeginPass(int keywordCount, int pageCount);

  // The results page to request next; none when no page is left for this
  // run. A page it does not give is skipped: no request, no status line, no
  // pause, no observer call. By default the pages of the harvest in harvest
  // order that TakesPage takes; a shared journal claims the next free page.
  virtual std::optional<PagePlace> NextPage();

  // The page that NextPage gave has been fetched; its entries follow.
  virtual void PageFetched(const PagePlace& /*page*/) {}

  // Asked before each entry to handle, after the Stop test. True skips the
  // entry without a request, a status line, a pause or an observer call: it
  // was handled before.
  virtual bool HandledBefore(const EntryPlace& /*entry*/) { return false; }

  // Asked for an entry with a shop address, after its status line and before
  // its shop page is requested. False skips the shop: no request and no row,
  // but the entry is handled and its pause follows. A harvest of one row per
  // shop says false for a shop it has handled before; a shared one claims the
  // shop here, for this entry.
  virtual bool TakesShop(const EntryPlace& /*entry*/, const std::u16string& /*shopUrl*/) {
    return true;
  }

  // Asked when a shop page could not be had for a reason that passes
  // (PassingFailure). True leaves the entry for a later run: no row, no
  // RecordEntry, and every later entry of that shop in this run is left too,
  // without a request. False handles it as any failed shop page, without a
  // contact. A journal says true, since its next run asks again.
  virtual bool LeavesUnavailableShops() { return false; }

  // Records an entry the run has handled: its place, its shop address and its
  // row, if it gave one, RowNumber included. Comes once the row is appended
  // and before the entry's pause; an entry that a failure abandoned is
  // recorded too, without a row. finishesPage: it is its page's last entry to
  // handle and no entry of the page was left, so the page is finished with it.
  virtual void RecordEntry(const HandledEntry& /*entry*/, bool /*finishesPage*/) {}

  // An entry left for a later run (LeavesUnavailableShops): not handled, and
  // its page is not finished. Its pause follows.
  virtual void LeaveEntry(const HandledEntry& /*entry*/) {}

  // Every entry of the page to handle is handled, none was left, and the last
  // of them was handled before (HandledBefore), so no RecordEntry finished
  // the page: it is finished now.
  virtual void FinishPage(const PagePlace& /*page*/) {}

  // The run is through with the page, but it is not finished: it held no
  // entries (a sign-in page, say), or one of them was left. A later run asks
  // for it again.
  virtual void HoldBackPage(const PagePlace& /*page*/) {}

 protected:
  // Asked by NextPage, in harvest order, for each page of the pass.
  virtual bool TakesPage(const PagePlace& /*page*/) { return true; }

 private:
  PagePlace next_;
  int keywordCount_ = 0;
  int pageCount_ = 0;
};

}  // namespace velkor
