#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harvest/HarvestPlan.h"
#include "harvest/ShopRecord.h"
#include "harvest/ShopRecordStream.h"
#include "journal/HarvestSettings.h"

namespace velkor {

// A harvest kept outside the process as it runs, so that a later run of the
// same harvest goes on where this one stopped and repeats nothing.
//
// The run is given the journal as its plan. Each entry it records (its place,
// its shop address, its row if it gave one) is kept before the run goes on to
// the next; a results page counts as finished once the entry that finishes it
// is kept, or once FinishPage comes. A page held back (one without entries,
// or with an entry left) is not finished, so a later run asks for it again.
// A later run then skips finished pages and kept entries without a request
// and, for a harvest of one row per shop, skips every shop kept before; a
// journal of one run also numbers its rows on from the kept ones. An entry
// whose shop page could not be had for a reason that passes is left, not
// kept, and its page not finished: the next run asks for exactly those
// entries again. tests/journal/JournalContract.h checks every journal against
// these promises.
//
// Every call may throw a JournalFailure when the journal cannot be read or
// written; what was kept before stays kept.
class Journal : public HarvestPlan {
 public:
  // The version of both journals' schema, one number: a change to either
  // schema gives both the next one.
  static constexpr int kSchemaVersion = 1;

  // What the harvest still waits for once this worker's run has gone through
  // every page; a journal of one run waits for nothing.
  struct Outlook {
    int HeldByOthers = 0;  // results pages that other workers hold
    // Pages free again, a lost worker's say: a shared journal has claimed one
    // already, which the next pass begins with.
    int Claimable = 0;
  };

  // The journal as messages name it.
  virtual std::string Name() const = 0;
  // The harvest this journal holds; none when it holds none yet.
  virtual std::optional<SearchSettings> Settings() const = 0;
  // Makes a journal that holds no harvest yet this harvest's.
  virtual void Begin(const SearchSettings& settings) = 0;
  // True when every results page of the harvest is finished.
  virtual bool Finished() const = 0;
  // Every kept row, in harvest order, numbered from 1 in that order.
  virtual std::vector<ShopRecord> Rows() = 0;
  // The same rows handed to take one at a time, for a harvest too large to
  // hold; what take throws passes through.
  virtual void EachRow(const TakeShopRecord& take) {
    for (const ShopRecord& row : Rows())
      take(row);
  }

  bool LeavesUnavailableShops() override { return true; }

  // For a journal shared by several workers; the defaults are a journal of
  // one run. Look throws a JournalFailure once a results page has failed for
  // any worker.
  virtual Outlook Look() { return {}; }
  // From the message pump while a fetch waits: keeps this worker's claims.
  // Never throws; a journal out of reach shows at the next entry.
  virtual void KeepAlive() noexcept {}
  // The run left with a failure. A results page that failed stops the shared
  // harvest for every worker. Never throws.
  virtual void RunFailed() noexcept {}
};

}  // namespace velkor
