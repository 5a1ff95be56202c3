#pragma once

#include <string>

#include "harvest/HarvestObserver.h"

namespace velkor {

// What a harvest run asks before doing work that may already be done, here or
// by another worker: a journal of an earlier run answers from what it holds, a
// journal shared by several workers from the claims it grants. The defaults
// are a plain run: every page, every entry, every shop, rows from 1.
//
// The questions come on the run's thread, in harvest order, each right before
// the work it decides. Any of them may throw a Failure, which leaves the run as
// a failed results page does: a shared harvest that has failed elsewhere ends
// a worker that way. A plan that is also told what happened registers itself
// as an observer too (HarvestRun::AddObserver).
class HarvestPlan {
 public:
  virtual ~HarvestPlan() = default;

  // Asked once when a run starts: the RowNumber of its first row.
  virtual int FirstRowIndex() { return 1; }

  // Asked before a results page is requested. False skips it: no request, no
  // status line, no pause, no observer call. A shared journal claims the page
  // here and says false for a page another worker holds.
  virtual bool TakesPage(const PagePlace& /*page*/) { return true; }

  // Asked before each entry of a page the run took, after the Stop and
  // entry-limit tests. True skips the entry without a request, a status line,
  // a pause or an observer call: it was handled before.
  virtual bool HandledBefore(const PagePlace& /*page*/, int /*entryNumber*/) { return false; }

  // Asked for an entry with a shop address, after its status line and before
  // its shop page is requested. False skips the shop: no request and no row,
  // but the entry is handled and its pause follows. A harvest of one row per
  // shop says false for a shop it has handled before; a shared one claims the
  // shop here.
  virtual bool TakesShop(const std::u16string& /*shopUrl*/) { return true; }

  // Asked when a shop page could not be had for a reason that passes
  // (PassingFailure). True leaves the entry for a later run: no row, no
  // EntryHandled, and every later entry of that shop in this run is left too,
  // without a request. False handles it as any failed shop page, without a
  // contact. A journal says true, since its next run asks again.
  virtual bool LeavesUnavailableShops() { return false; }
};

}  // namespace velkor
