#pragma once

#include <string>

#include "harvest/ContactPriority.h"

namespace velkor {

// The settings a user may change while a run goes on, read at the moment they
// are needed: the filter texts for each entry's status line, the priority for
// each shop's row. The window reads them from its controls, so a change shows
// from the next entry on; the URLs keep the run's SearchSettings.
class LiveSettings {
 public:
  virtual ~LiveSettings() = default;

  virtual std::u16string ShopTypeText() const = 0;
  virtual std::u16string RegionText() const = 0;
  virtual std::u16string RatingThresholdText() const = 0;
  virtual ContactPriority CurrentContactPriority() const = 0;
};

}  // namespace velkor
