#include "harvest/HarvestPlan.h"

namespace velkor {

void HarvestPlan::BeginPass(int keywordCount, int pageCount) {
  next_ = {};
  keywordCount_ = keywordCount;
  pageCount_ = pageCount;
}

std::optional<PagePlace> HarvestPlan::NextPage() {
  while (next_.KeywordIndex < keywordCount_ && pageCount_ > 0) {
    const PagePlace page = next_;
    if (++next_.PageIndex == pageCount_)
      next_ = {next_.KeywordIndex + 1, 0};
    if (TakesPage(page))
      return page;
  }
  return std::nullopt;
}

}  // namespace velkor
