#pragma once

#include <set>
#include <string>

#include "harvest/HarvestPlan.h"

namespace velkor {

// A plan for one row per shop in a run without a journal: a shop address is
// taken once, and every later entry of that shop is skipped.
class OneRowPerShop : public HarvestPlan {
 public:
  bool TakesShop(const EntryPlace& entry, const std::u16string& shopUrl) override;

 private:
  std::set<std::u16string> taken_;
};

}  // namespace velkor
