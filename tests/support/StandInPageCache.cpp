/*
 * Files finished pages and replies in std::map nodes, so the references and pointers it hands out
 * stay valid as later entries are added.
 */
#include "support/StandInPageCache.h"

namespace velkor::test {

const ResultsPage* StandInPageCache::Find(const PageKey& key) const {
  const auto page = pages_.find(key);
  return page == pages_.end() ? nullptr : &page->second;
}

const ResultsPage& StandInPageCache::Keep(const PageKey& key, ResultsPage page) {
  underWay_.erase(key);
  // emplace leaves a page already kept in place, so a second making of the same key gets the first
  // page back.
  return pages_.emplace(key, std::move(page)).first->second;
}

void StandInPageCache::ExpectShopPages(
    const std::vector<std::pair<std::string, ServedShop>>& shopPages) {
  for (const auto& [path, served] : shopPages) {
    for (std::string& target : ShopTargets(path, served.kind)) {
      targets_.insert(std::move(target));
    }
  }
}

const StandInReply* StandInPageCache::Reply(const std::string& target) const {
  const auto reply = replies_.find(target);
  return reply == replies_.end() ? nullptr : &reply->second;
}

}  // namespace velkor::test
