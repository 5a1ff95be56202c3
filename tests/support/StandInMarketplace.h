#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/ScriptedServer.h"
#include "support/StandInCatalogue.h"
#include "support/StandInPageCache.h"

namespace velkor::test {

// A stand-in for the marketplace on 127.0.0.1: the shop search answers exactly
// the query strings the program composes (anything else gets 400) with GBK
// results pages in the marketplace's markup, chunked on odd page indices; the
// results pages set two cookies that the shop pages then require (403 without
// them). Every request head is logged. It serves every connection as it comes,
// so that several programs can each keep one open, and makes the pages a
// harvest will ask for next while the harvest reads the current one. A page's
// shops and their addresses depend on its keyword and index alone, whichever
// client asks for it first.
//
// A hostile one answers the first results page of every keyword with 1,000
// shops and malformed GBK bytes, serves the pages of the 20 shops a harvest
// handles (ShopPageKind), and stalls on every later results page until the
// client gives up.
class StandInMarketplace {
 public:
  // A shop by where a results page lists it: entry counts from 1.
  struct ShopPlace {
    std::u16string keyword;
    int pageIndex = 0;
    int entry = 1;
  };
  struct Options {
    int port = 0;           // 0 takes a free port
    int shopsPerPage = 20;  // not in hostile mode
    bool hostile = false;
    std::u16string marketDomain = u"taobao.com";
    // The results pages of this keyword fail with 500, as a marketplace that
    // breaks down during a run; none when empty.
    std::u16string failingKeyword;
    // Page p of every keyword lists the same shops, as a shop found under
    // many keywords.
    bool sameShopsForEveryKeyword = false;
    // The results pages of this keyword ask for a sign-in instead, and list
    // no shops; none when empty.
    std::u16string signInKeyword;
    // A marketplace that throttles, on a fixed schedule over all requests
    // counted from 1: every tenth gets a 429 with "Retry-After: 1", every
    // other 25th a 503 without "Retry-After".
    bool throttle = false;
    // The results pages of this keyword answer 503 without "Retry-After", as
    // a marketplace too busy to search; none when empty.
    std::u16string busyKeyword;
    // The page of this shop answers 503 without "Retry-After" to every
    // request; none when empty.
    std::optional<ShopPlace> unavailableShop;
    // Called with every request head as it arrives, on the thread of its
    // connection: for several connections at once, calls come side by side.
    std::function<void(const std::string& head)> onRequest;
  };

  static constexpr char kSessionCookie[] = "cna=Vx3qFhXk9a0CAXQ";
  static constexpr char kLoginCookie[] = "cookie2=1f0c7d2e9b";

  explicit StandInMarketplace(Options options);
  StandInMarketplace() : StandInMarketplace(Options{}) {}
  ~StandInMarketplace();
  StandInMarketplace(const StandInMarketplace&) = delete;
  StandInMarketplace& operator=(const StandInMarketplace&) = delete;

  int Port() const { return server_.Port(); }
  // What the program's SearchEndpoint must be to search here.
  std::u16string SearchEndpoint() const;

  // The shops of a results page that was served (or made ahead of its
  // request), in page order; none otherwise.
  std::vector<ServedShop> ServedShops(const std::u16string& keyword, int pageIndex) const;
  // From the next request on, the results pages of this keyword fail; none
  // when empty.
  void SetFailingKeyword(std::u16string keyword);
  // From the next request on, the page of this shop answers 503; none when empty.
  void SetUnavailableShop(std::optional<ShopPlace> shop);
  // The request target of a served shop's page.
  std::string ShopTarget(const ShopPlace& shop) const;
  // The exact bytes of every request head so far, in the order they arrived.
  std::vector<std::string> Log() const { return server_.Requests(); }
  // The target of every GET request in the log, in the same order: results
  // pages by their path and query, shop pages by their path.
  std::vector<std::string> Targets() const;
  // Waits until the log holds at least count requests, for up to 30 seconds;
  // whether it does.
  bool AwaitRequests(std::size_t count) const;

 private:
  using PageKey = StandInPageCache::PageKey;
  // On the thread of the connection.
  void Serve(ScriptedConnection& connection);
  StandInReply Respond(const std::string& head);
  // With the lock held.
  std::optional<StandInReply> Throttled();
  bool IsUnavailable(std::string_view target) const;
  StandInReply RespondToSearch(std::string_view query, std::unique_lock<std::mutex>& lock);
  StandInReply RespondWithShopPage(const std::string& target, std::string_view cookies,
                                   std::unique_lock<std::mutex>& lock);
  const ResultsPage& ResultsPageFor(const std::u16string& keyword, int pageIndex,
                                    std::unique_lock<std::mutex>& lock);
  // With the lock held.
  void PrepareNextResultsPage(const std::u16string& keyword, int pageIndex);
  // Needs no lock: none of the options it reads changes while serving.
  MadePage MakeResultsPage(const PageKey& key) const;
  const ResultsPage& Register(const PageKey& key, MadePage made);
  void PrepareInTheBackground(std::vector<std::pair<std::string, ServedShop>> shopPages);

  Options options_;
  mutable std::mutex mutex_;
  StandInPageCache cache_;
  std::condition_variable prepared_;
  bool stopping_ = false;
  long requests_ = 0;
  ResultsPage hostilePage_;  // the first results page of every keyword, when hostile
  std::vector<std::thread> preparers_;
  ScriptedServer server_;  // last: it stops before the state above goes
};

// How often each target stands in targets.
std::map<std::string, int> Counted(const std::vector<std::string>& targets);

}  // namespace velkor::test
