#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/StandInCatalogue.h"

namespace velkor::test {

// The stand-in marketplace's pages once made: results pages by keyword and
// page index, the shop-page targets they list, and the replies to those
// targets as they are made. It does no locking: its owner guards it.
class StandInPageCache {
 public:
  using PageKey = std::pair<std::u16string, int>;  // keyword and page index

  // A results page that is made, or none.
  const ResultsPage* Find(const PageKey& key) const;
  bool UnderWay(const PageKey& key) const { return underWay_.contains(key); }
  // Made or being made.
  bool Has(const PageKey& key) const { return UnderWay(key) || pages_.contains(key); }
  void MarkUnderWay(const PageKey& key) { underWay_.insert(key); }
  // Keeps the page, if none is kept for the key yet, and ends its making.
  const ResultsPage& Keep(const PageKey& key, ResultsPage page);

  // The shops' targets are answered from now on, with 404 for none of them.
  void ExpectShopPages(const std::vector<std::pair<std::string, ServedShop>>& shopPages);
  void AddReplies(std::map<std::string, StandInReply> replies) { replies_.merge(replies); }
  bool Expects(const std::string& target) const { return targets_.contains(target); }
  // The reply to an expected target once made, or none.
  const StandInReply* Reply(const std::string& target) const;
  bool AllRepliesMade() const { return replies_.size() == targets_.size(); }

 private:
  std::map<PageKey, ResultsPage> pages_;
  std::set<PageKey> underWay_;
  std::set<std::string> targets_;                // "/shop/<page>/<id>" and redirect targets
  std::map<std::string, StandInReply> replies_;  // by target, once made
};

}  // namespace velkor::test
