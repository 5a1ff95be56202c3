#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/MarketPages.h"
#include "support/ScriptedServer.h"

namespace velkor::test {

// How a listed shop's own page is served, by the shop's place in its results
// page: the first shop's as the first kind, the sixth's again as the first.
// A hostile marketplace serves its first shops' pages as the hostile kinds, one
// each, and those after them as the others.
enum class ShopPageKind {
  GbkLabelledGb2312,  // GBK bytes, "charset=gb2312" in the header and the page
  Utf8,
  RelativeRedirect,  // a 302 to a relative address, then a GBK page
  Missing,           // 404
  WithoutContact,    // UTF-8, without a contact
  // The hostile kinds; a stall, a reset, a loop and the cookie flood give no
  // contact.
  Stall,                     // nothing after the request until the client gives up
  ResetInBody,               // half the response, then a reset
  Huge,                      // a GBK page with 50 MB of goods after the contact
  GbkWithInvalidBytes,       // malformed GBK among the goods
  Utf8WithInvalidBytes,      // malformed UTF-8 among the goods
  DeeplyNested,              // the contact inside markup nested 100,000 levels deep
  RedirectLoop,              // a 302 to itself, for ever
  ControlCharacterRedirect,  // a 302 whose Location holds control characters, to a GBK page
  ManyCookies,               // 20,000 "Set-Cookie" lines before a GBK page
};

// What the stand-in does with one request: send the bytes, stall until the
// client gives up, or send half of them and reset the connection.
struct StandInReply {
  enum class Fault { None, Stall, ResetHalfway };
  std::string bytes;
  Fault fault = Fault::None;
};

struct ServedShop {
  GeneratedShop shop;  // Contact: what the shop's page gives, empty when it gives none
  ShopPageKind kind;
};

// A stand-in for the marketplace on 127.0.0.1: the shop search answers exactly
// the query strings the program composes (anything else gets 400) with GBK
// results pages in the marketplace's markup, chunked on odd page indices; the
// results pages set two cookies that the shop pages then require (403 without
// them). Every request head is logged. It serves one connection at a time, as
// the program keeps one open, and makes the pages a harvest will ask for next
// while the harvest reads the current one.
//
// A hostile one answers the first results page of every keyword with 1,000
// shops and malformed GBK bytes, serves the pages of the 20 shops a harvest
// handles (ShopPageKind), and stalls on every later results page until the
// client gives up.
class StandInMarketplace {
 public:
  struct Options {
    int port = 0;           // 0 takes a free port
    int shopsPerPage = 20;  // not in hostile mode
    bool hostile = false;
    std::u16string marketDomain = u"taobao.com";
    // The results pages of this keyword fail with 500, as a marketplace that
    // breaks down during a run; none when empty.
    std::u16string failingKeyword;
    // Called with every request head as it arrives, on the server's thread.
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
  // The exact bytes of every request head so far, in the order they arrived.
  std::vector<std::string> Log() const { return server_.Requests(); }

 private:
  using PageKey = std::pair<std::u16string, int>;  // keyword and page index
  struct ResultsPage {
    std::string bytes;  // GBK
    std::vector<ServedShop> shops;
  };
  struct MadePage {
    ResultsPage page;
    std::vector<std::pair<std::string, ServedShop>> shopPages;  // by path
  };
  void Serve(ScriptedConnection& connection);
  StandInReply Respond(const std::string& head);
  StandInReply RespondToSearch(std::string_view query, std::unique_lock<std::mutex>& lock);
  StandInReply RespondWithShopPage(const std::string& target, std::string_view cookies,
                                   std::unique_lock<std::mutex>& lock);
  MadePage MakeHostileResultsPage();
  const ResultsPage& ResultsPageFor(const std::u16string& keyword, int pageIndex,
                                    std::unique_lock<std::mutex>& lock);
  void PrepareNextResultsPage(const std::u16string& keyword, int pageIndex);
  MadePage MakeResultsPage(const PageKey& key, int folderNumber) const;
  const ResultsPage& Register(const PageKey& key, MadePage made);
  void PrepareInTheBackground(std::vector<std::pair<std::string, ServedShop>> shopPages);

  Options options_;
  mutable std::mutex mutex_;
  std::map<PageKey, ResultsPage> resultsPages_;
  std::set<PageKey> resultsUnderWay_;
  int nextFolder_ = 0;
  std::condition_variable prepared_;
  bool stopping_ = false;
  std::set<std::string> shopTargets_;                  // "/shop/<page>/<id>" and redirect targets
  std::map<std::string, StandInReply> shopResponses_;  // by target, once prepared
  MadePage hostilePage_;  // the first results page of every keyword, when hostile
  std::vector<std::thread> preparers_;
  ScriptedServer server_;  // last: it stops before the state above goes
};

}  // namespace velkor::test
