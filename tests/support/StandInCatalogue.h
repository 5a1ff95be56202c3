#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/MarketPages.h"

namespace velkor::test {

// The stand-in marketplace's pages and faults: what its results pages list and
// how each listed shop's page is answered.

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
  // The hostile kinds; a stall, a reset, a loop, the cookie flood and the
  // endless page give no contact.
  Stall,                     // nothing after the request until the client gives up
  ResetInBody,               // half the response, then a reset
  Huge,                      // a GBK page with 50 MB of goods after the contact
  GbkWithInvalidBytes,       // malformed GBK among the goods
  Utf8WithInvalidBytes,      // malformed UTF-8 among the goods
  DeeplyNested,              // the contact inside markup nested 100,000 levels deep
  RedirectLoop,              // a 302 to itself, for ever
  ControlCharacterRedirect,  // a 302 whose Location holds control characters, to a GBK page
  ManyCookies,               // 20,000 "Set-Cookie" lines before a GBK page
  Endless,                   // a GBK page without a length whose goods never end
  // Well-behaved GBK pages of shops whose texts a spreadsheet would take for
  // formulas.
  FormulaContact,  // the contact kFormulaContact
  FormulaAddress,  // the address kFormulaAddress, in the results page and the shop's
};

inline constexpr char16_t kFormulaContact[] = u"=HYPERLINK(\"http://127.0.0.1/\",\"点我\")";
inline constexpr char16_t kFormulaAddress[] = u"@SUM(1+1)";

// What the stand-in does with one request: send the bytes, stall until the
// client gives up, send half of them and reset the connection, or send them
// and then EndlessGoods again and again until the client gives up.
struct StandInReply {
  enum class Fault { None, Stall, ResetHalfway, Endless };
  std::string bytes;
  Fault fault = Fault::None;
};

struct ServedShop {
  GeneratedShop shop;  // Contact: what the shop's page gives, empty when it gives none
  ShopPageKind kind;
};

struct ResultsPage {
  std::string bytes;  // GBK
  std::vector<ServedShop> shops;
};

// A results page with the shops whose pages are answered, by path.
struct MadePage {
  ResultsPage page;
  std::vector<std::pair<std::string, ServedShop>> shopPages;
};

struct ResultsPageOrder {
  std::u16string keyword;
  int pageIndex = 0;
  bool sameShopsForEveryKeyword = false;  // the shops depend on the page index only
  std::string folder;                     // "/shop/<number>/", where its shops' pages lie
  std::u16string shopAddress;             // the folder's address without scheme
  int shopsPerPage = 20;                  // not when hostile
  bool hostile = false;
  std::u16string marketDomain;
};

// A hostile results page lists 1,000 shops and holds malformed GBK bytes; only
// the shops a harvest handles have pages. The first shop after the hostile
// kinds, a well-behaved one, has control characters and escape sequences in
// its title.
MadePage MakeResultsPage(const ResultsPageOrder& order);

// Every target a listed shop answers: its own and the one its redirect leads to.
std::vector<std::string> ShopTargets(const std::string& path, ShopPageKind kind);

// Every reply of one listed shop by request target: its page, or the redirect
// and the page it leads to, or a 404, or a fault.
std::map<std::string, StandInReply> ShopReplies(const std::string& path, const ServedShop& served);

// What an endless page goes on sending: 64 KB of goods lines in GBK.
const std::string& EndlessGoods();

// A small HTML page that names the status.
std::string Refusal(std::string_view statusLine);

// The body in chunks of 4 KB, with the closing chunk.
std::string Chunked(std::string_view body);

}  // namespace velkor::test
