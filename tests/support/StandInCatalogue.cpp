/*
 * Makes the raw HTTP responses of a pretended marketplace. MakeResultsPage generates a page of
 * shops, gives each a kind by its position and returns the encoded page along with the shops that
 * are to be answered. ShopReplies later turns one such shop into its responses, keyed by request
 * target. ShopTargets names the same targets without making the pages, so the two have to agree
 * for every kind.
 */
#include "support/StandInCatalogue.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/AnsiCodePage.h"
#include "platform/AsciiText.h"
#include "platform/Utf.h"
#include "support/ScriptedServer.h"

namespace velkor::test {
namespace {

constexpr std::size_t kChunkSize = 4096;
constexpr std::array kShopPageKinds{ShopPageKind::GbkLabelledGb2312, ShopPageKind::Utf8,
                                    ShopPageKind::RelativeRedirect, ShopPageKind::Missing,
                                    ShopPageKind::WithoutContact};
// Appended to a shop's path, so the redirect, the reply it leads to and the expected target all
// have to use this one value.
constexpr std::string_view kRedirectDocument = "/index.htm";

// What a hostile marketplace does.
constexpr std::array kHostileShopPageKinds{ShopPageKind::Stall,
                                           ShopPageKind::ResetInBody,
                                           ShopPageKind::Huge,
                                           ShopPageKind::GbkWithInvalidBytes,
                                           ShopPageKind::Utf8WithInvalidBytes,
                                           ShopPageKind::DeeplyNested,
                                           ShopPageKind::RedirectLoop,
                                           ShopPageKind::ControlCharacterRedirect,
                                           ShopPageKind::ManyCookies,
                                           ShopPageKind::FormulaContact,
                                           ShopPageKind::FormulaAddress,
                                           ShopPageKind::Endless};
constexpr int kHostileShops = 1000;
constexpr std::size_t kHandledShops = 20;  // the entries a harvest handles per results page
constexpr int kHostileCookieLines = 20000;
constexpr std::size_t kHugeGoodsBytes = 50 * 1024 * 1024;
constexpr std::size_t kEndlessPieceBytes = 64 * 1024;
// Where a shop page's list of goods ends.
constexpr std::string_view kAfterGoods = "</ul>\n</div>\n</div>";
constexpr int kNestingDepth = 100000;
constexpr std::string_view kMalformedGbk = "\x81\x20\xFF\xA1\x7F\xFE";
constexpr std::string_view kMalformedUtf8 = "\xC3\x28\xFF\xED\xA0\x80\xF4\x90\x80";
// The title of a well-behaved shop on a hostile results page: printed as it
// is, it would retitle the terminal, clear it, move the cursor and ring.
constexpr char16_t kControlCharacterTitle[] =
    u"控制\x1b]0;pwned\x07字符\x1b[2J\x1b[1;1H\r\b\t\x7f店";
// A Location with control characters, and the target they make on the wire.
constexpr std::string_view kControlCharacters = "/\x01\x1B\x7F\t next";
// Has to match the client's percent-encoding of the line above, a space as %20 for example: the
// page behind the redirect is filed under this target only.
constexpr std::string_view kControlCharactersSent = "/%01%1B%7F%09%20next";

const AnsiCodePage& Gbk() {
  static const AnsiCodePage gbk("GBK");
  return gbk;
}

// Any name but utf-8 gives GBK bytes, which is how a page can be labelled gb2312 and still be GBK.
std::string ShopPageBytes(const std::u16string& page, const std::u16string& charset) {
  return charset == u"utf-8" ? ToUtf8(page) : Gbk().Encode(page);
}

std::string ShopPageResponse(const std::u16string& charset, std::string_view bytes) {
  return HttpResponse("HTTP/1.1 200 OK", {"Content-Type: text/html; charset=" + ToUtf8(charset)},
                      bytes);
}

std::string ShopPage(const GeneratedShop& shop, const std::u16string& charset) {
  return ShopPageResponse(charset, ShopPageBytes(GenerateShopPage(shop, charset), charset));
}

// The bytes with the insertion put before the first occurrence of a marker.
std::string Inserted(std::string bytes, std::string_view before, std::string_view insertion) {
  // The marker has to occur: find would otherwise return npos and insert would throw
  // std::out_of_range.
  bytes.insert(bytes.find(before), insertion);
  return bytes;
}

// The shop's page with bytes of its own put in before a marker of its markup.
std::string ShopPageWith(const GeneratedShop& shop, const std::u16string& charset,
                         std::string_view before, std::string_view insertion) {
  // The insertion goes in after encoding and is sent byte for byte, so readable text must already
  // be in the page's charset.
  return ShopPageResponse(charset, Inserted(ShopPageBytes(GenerateShopPage(shop, charset), charset),
                                            before, insertion));
}

// Goods lines in GBK, at least size bytes of them.
std::string Goods(std::size_t size) {
  const std::string line = Gbk().Encode(
      u"  <li><a href=\"//item.taobao.com/item.htm?id=1\">"
      u"秋冬新款加厚保暖连衣裙</a><em>&yen;128.00</em></li>\n");
  std::string goods;
  goods.reserve(size + line.size());
  while (goods.size() < size)
    goods += line;
  return goods;
}

// A GBK page without a length up to the end of its goods, which never comes.
StandInReply EndlessPage(const GeneratedShop& shop) {
  // With neither a length nor chunking in the head, only a closed connection could end the body.
  // The cut leaves the list open, and the goods sent afterwards continue it.
  const std::string page = ShopPageBytes(GenerateShopPage(shop, u"gbk"), u"gbk");
  return {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n\r\n" +
              page.substr(0, page.find(kAfterGoods)),
          StandInReply::Fault::Endless};
}

std::string DeeplyNested(const GeneratedShop& shop) {
  std::string opening;
  std::string closing;
  // Opening and closing tags are gathered apart because they go in at two places, before the
  // page's div and before the end of the body, so everything between them sits at full depth.
  for (int level = 0; level < kNestingDepth; ++level) {
    opening += "<div>";
    closing += "</div>";
  }
  return ShopPageResponse(
      u"utf-8", Inserted(Inserted(ToUtf8(GenerateShopPage(shop)), "<div id=\"page\">", opening),
                         "</body>", closing));
}

std::string Redirect(const std::string& location) {
  return HttpResponse("HTTP/1.1 302 Found", {"Location: " + location, "Content-Type: text/html"},
                      "<html><body>Moved</body></html>");
}

// To the shop's document in a folder named after it, given relative to the
// shop's own folder.
std::string RelativeRedirect(std::string_view path) {
  // For "/shop/p0/17" this gives "17/index.htm", which a client resolves against "/shop/p0/" to
  // "/shop/p0/17/index.htm", the second target in ShopTargets.
  return Redirect(std::string(path.substr(path.rfind('/') + 1)) + std::string(kRedirectDocument));
}

// A GBK page after 20,000 cookies.
std::string PageAfterManyCookies(const GeneratedShop& shop) {
  std::vector<std::string> headers{"Content-Type: text/html; charset=gbk"};
  for (int i = 0; i < kHostileCookieLines; ++i)
    headers.push_back("Set-Cookie: h" + std::to_string(i) + "=" + std::to_string(i) + "; Path=/");
  return HttpResponse("HTTP/1.1 200 OK", std::move(headers),
                      ShopPageBytes(GenerateShopPage(shop, u"gbk"), u"gbk"));
}

// Decides what a harvest can be expected to find: MakeResultsPage empties the contact of the kinds
// that answer false. A new kind counts as giving one unless it is added here.
bool GivesContact(ShopPageKind kind) {
  switch (kind) {
    case ShopPageKind::Missing:
    case ShopPageKind::WithoutContact:
    case ShopPageKind::Stall:
    case ShopPageKind::ResetInBody:
    case ShopPageKind::RedirectLoop:
    case ShopPageKind::ManyCookies:
    case ShopPageKind::Endless:
      return false;
    default:
      return true;
  }
}

}  // namespace

MadePage MakeResultsPage(const ResultsPageOrder& order) {
  MarketPageOptions options;
  options.ShopCount = order.hostile ? kHostileShops : order.shopsPerPage;
  options.Keyword = order.keyword;
  options.MarketDomain = order.marketDomain;
  // The same keyword and page index give the same seed, so it does not matter which client asks
  // first. With shared shops the seed is the page index alone: page 3 has seed 3 for every
  // keyword. The sum is unsigned and may wrap.
  options.Seed = (order.sameShopsForEveryKeyword
                      ? 0
                      : static_cast<std::uint32_t>(std::hash<std::u16string>{}(order.keyword))) +
                 static_cast<std::uint32_t>(order.pageIndex);
  options.Charset = u"gbk";
  options.ShopUrl = [&](std::uint32_t id) { return order.shopAddress + DecimalText(id); };
  GeneratedResultsPage generated = GenerateResultsPage(options);
  const std::size_t hostileKinds = order.hostile ? kHostileShopPageKinds.size() : 0;
  if (order.hostile) {
    // Index 12, the first after the hostile kinds, gets the title; the page therefore needs more
    // shops than there are hostile kinds.
    generated.Shops[hostileKinds].Title = kControlCharacterTitle;
    for (std::size_t i = 0; i < hostileKinds; ++i) {
      if (kHostileShopPageKinds[i] == ShopPageKind::FormulaContact)
        generated.Shops[i].Contact = kFormulaContact;
      if (kHostileShopPageKinds[i] == ShopPageKind::FormulaAddress)
        generated.Shops[i].Address = kFormulaAddress;
    }
    // The text was rendered before the title, contact and address were changed, so it is rendered
    // again from the edited shops.
    generated.Text = ResultsPageOf(generated.Shops, options);
  }

  std::string bytes = Gbk().Encode(generated.Text);
  if (order.hostile) {
    bytes = Inserted(std::move(bytes), "</head>", "<!-- " + std::string(kMalformedGbk) + " -->");
  }
  MadePage made{{std::move(bytes), {}}, {}};
  for (std::size_t i = 0; i < generated.Shops.size(); ++i) {
    // An ordinary page gives shop 7 the kind at 7 % 5 = 2, RelativeRedirect. On a hostile page
    // shop 3 takes hostile kind 3, and shop 14 gets (14 - 12) % 5 = 2, again RelativeRedirect.
    ServedShop served{generated.Shops[i],
                      i < hostileKinds
                          ? kHostileShopPageKinds[i]
                          : kShopPageKinds[(i - hostileKinds) % kShopPageKinds.size()]};
    if (!GivesContact(served.kind)) {
      // Done before the shop is stored, because ShopReplies generates the page from this copy as
      // well: the cleared contact is what the WithoutContact page lacks.
      served.shop.Contact.clear();
    }
    // A hostile marketplace answers only the shops a harvest asks for.
    if (!order.hostile || i < kHandledShops) {
      // Copied here and moved from below, so this has to come first.
      made.shopPages.emplace_back(order.folder + std::to_string(served.shop.Id), served);
    }
    made.page.shops.push_back(std::move(served));
  }
  return made;
}

std::vector<std::string> ShopTargets(const std::string& path, ShopPageKind kind) {
  // Has to list exactly the keys ShopReplies returns for the kind. A target without a reply would
  // keep a request for it waiting, and a reply without a target would never be sent.
  if (kind == ShopPageKind::RelativeRedirect)
    return {path, path + std::string(kRedirectDocument)};
  if (kind == ShopPageKind::ControlCharacterRedirect)
    return {path, path + std::string(kControlCharactersSent)};
  return {path};
}

std::map<std::string, StandInReply> ShopReplies(const std::string& path, const ServedShop& served) {
  const GeneratedShop& shop = served.shop;
  switch (served.kind) {
    case ShopPageKind::GbkLabelledGb2312:
      return {{path, {ShopPage(shop, u"gb2312")}}};
    // One branch serves both: they differ in the contact, already emptied for WithoutContact.
    case ShopPageKind::Utf8:
    case ShopPageKind::WithoutContact:
      return {{path, {ShopPage(shop, u"utf-8")}}};
    case ShopPageKind::RelativeRedirect:
      return {{path, {RelativeRedirect(path)}},
              {path + std::string(kRedirectDocument), {ShopPage(shop, u"gbk")}}};
    // Leads to the 404 at the end, stored like a page so that the target has its reply.
    case ShopPageKind::Missing:
      break;
    case ShopPageKind::Stall:
      return {{path, {{}, StandInReply::Fault::Stall}}};
    case ShopPageKind::ResetInBody:
      return {{path, {ShopPage(shop, u"gbk"), StandInReply::Fault::ResetHalfway}}};
    case ShopPageKind::Huge:
      return {{path, {ShopPageWith(shop, u"gbk", kAfterGoods, Goods(kHugeGoodsBytes))}}};
    case ShopPageKind::GbkWithInvalidBytes:
      return {{path, {ShopPageWith(shop, u"gbk", kAfterGoods, kMalformedGbk)}}};
    case ShopPageKind::Utf8WithInvalidBytes:
      return {{path, {ShopPageWith(shop, u"utf-8", kAfterGoods, kMalformedUtf8)}}};
    case ShopPageKind::DeeplyNested:
      return {{path, {DeeplyNested(shop)}}};
    case ShopPageKind::RedirectLoop:
      return {{path, {Redirect(path)}}};
    case ShopPageKind::ControlCharacterRedirect:
      return {{path, {Redirect(path + std::string(kControlCharacters))}},
              {path + std::string(kControlCharactersSent), {ShopPage(shop, u"gbk")}}};
    case ShopPageKind::ManyCookies:
      return {{path, {PageAfterManyCookies(shop)}}};
    case ShopPageKind::FormulaContact:
    case ShopPageKind::FormulaAddress:
      return {{path, {ShopPage(shop, u"gbk")}}};
    case ShopPageKind::Endless:
      return {{path, EndlessPage(shop)}};
  }
  return {{path, {Refusal("HTTP/1.1 404 Not Found")}}};
}

const std::string& EndlessGoods() {
  static const std::string goods = Goods(kEndlessPieceBytes);
  return goods;
}

std::string Refusal(std::string_view statusLine) {
  return HttpResponse(statusLine, {"Content-Type: text/html; charset=utf-8"},
                      "<html><body>" + std::string(statusLine) + "</body></html>");
}

std::string Chunked(std::string_view body) {
  std::string chunked;
  // 5,000 bytes become a chunk of size 1000 (hexadecimal for 4,096) and one of 388 (904), then the
  // closing 0. An empty body skips the loop and gives the closing chunk alone.
  for (std::size_t at = 0; at < body.size(); at += kChunkSize) {
    const std::string_view chunk = body.substr(at, kChunkSize);
    char size[20];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    chunked += size;
    chunked += chunk;
    chunked += "\r\n";
  }
  return chunked + "0\r\n\r\n";
}

}  // namespace velkor::test
