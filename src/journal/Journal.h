#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harvest/HarvestObserver.h"
#include "harvest/HarvestPlan.h"
#include "harvest/ShopRecord.h"
#include "journal/HarvestSettings.h"

namespace velkor {

// A harvest kept outside the process as it runs, so that a later run of the
// same harvest goes on where this one stopped and repeats nothing.
//
// The run is given the journal as its plan and as one of its observers. Each
// handled entry (its place, its shop address, its row if it gave one) is kept
// before the run goes on to the next, together with the next row number; a
// results page counts as finished once its last entry to handle is kept. A
// page without entries is never finished, so a later run asks for it again.
// A later run then skips finished pages and kept entries without a request,
// numbers its rows on from the kept ones, and, for a harvest of one row per
// shop, skips every shop kept before.
//
// Every call may throw a JournalFailure when the journal cannot be read or
// written; what was kept before stays kept.
class Journal : public HarvestPlan, public HarvestObserver {
 public:
  // The journal as messages name it.
  virtual std::string Name() const = 0;
  // The harvest this journal holds; none when it holds none yet.
  virtual std::optional<HarvestSettings> Settings() const = 0;
  // Makes a journal that holds no harvest yet this harvest's.
  virtual void Begin(const HarvestSettings& settings) = 0;
  // True when every results page of the harvest is finished.
  virtual bool Finished() const = 0;
  // Every kept row, in harvest order, with the number it was given.
  virtual std::vector<ShopRecord> Rows() = 0;
};

}  // namespace velkor
