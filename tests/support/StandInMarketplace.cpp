#include "support/StandInMarketplace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "harvest/SearchFilters.h"
#include "harvest/UrlEncodeKeyword.h"
#include "platform/AnsiCodePage.h"
#include "platform/AsciiText.h"
#include "platform/Utf.h"

namespace velkor::test {
namespace {

constexpr std::size_t kChunkSize = 4096;
constexpr std::array kShopPageKinds{ShopPageKind::GbkLabelledGb2312, ShopPageKind::Utf8,
                                    ShopPageKind::RelativeRedirect, ShopPageKind::Missing,
                                    ShopPageKind::WithoutContact};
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
                                           ShopPageKind::ManyCookies};
constexpr int kHostileShops = 1000;
constexpr std::size_t kHandledShops = 20;  // the entries a harvest handles per results page
constexpr int kHostileCookieLines = 20000;
constexpr std::size_t kHugeGoodsBytes = 50 * 1024 * 1024;
constexpr int kNestingDepth = 100000;
constexpr std::chrono::seconds kLongestStall{30};
constexpr std::string_view kMalformedGbk = "\x81\x20\xFF\xA1\x7F\xFE";
constexpr std::string_view kMalformedUtf8 = "\xC3\x28\xFF\xED\xA0\x80\xF4\x90\x80";
// A Location with control characters, and the target they make on the wire.
constexpr std::string_view kControlCharacters = "/\x01\x1B\x7F\t next";
constexpr std::string_view kControlCharactersSent = "/%01%1B%7F%09%20next";

struct SearchRequest {
  std::u16string keyword;
  int pageIndex = 0;
};

const AnsiCodePage& Gbk() {
  static const AnsiCodePage gbk("GBK");
  return gbk;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// "+" and upper-case percent escapes of UTF-8 bytes, as the program encodes.
std::optional<std::u16string> DecodeQueryValue(std::string_view value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '+') {
      bytes += ' ';
    } else if (value[i] != '%') {
      bytes += value[i];
    } else if (i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return FromUtf8(bytes);
}

// A value that the program's own encoding gives back unchanged.
bool EncodedAsTheProgramDoes(std::string_view value) {
  const std::optional<std::u16string> decoded = DecodeQueryValue(value);
  return decoded && ToUtf8(UrlEncodeKeyword(*decoded)) == value;
}

template <std::size_t N>
bool OneOf(const std::string& value, const std::array<const char16_t*, N>& choices,
           std::u16string (*lookUp)(std::u16string_view)) {
  for (const char16_t* choice : choices) {
    if (ToUtf8(lookUp(choice)) == value) {
      return true;
    }
  }
  return false;
}

// Cuts text up to the next occurrence of marker off the front of rest, and the
// marker with it.
std::optional<std::string_view> TakeUntil(std::string_view& rest, std::string_view marker) {
  const std::size_t at = rest.find(marker);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view taken = rest.substr(0, at);
  rest.remove_prefix(at + marker.size());
  return taken;
}

// The query of a results-page request exactly as the program composes it.
std::optional<SearchRequest> ParseSearchQuery(std::string_view query) {
  static constexpr std::array<const char16_t*, 8> kShopTypes{
      u"淘宝店", u"金冠店", u"皇冠店", u"钻级店", u"心级店", u"天猫(商城)", u"全球购", u"不限"};
  static constexpr std::array<const char16_t*, 6> kRatings{u"100%",    u"99%以上", u"98%以上",
                                                           u"97%以上", u"96%以上", u"不限"};
  constexpr std::string_view kStart = "initiative_id=staobaoz_20150624&q=";
  if (!query.starts_with(kStart)) {
    return std::nullopt;
  }
  std::string_view rest = query.substr(kStart.size());
  const auto keyword = TakeUntil(rest, "&app=shopsearch&fs=1&");
  const auto fragment = TakeUntil(rest, "&loc=");
  const auto loc = TakeUntil(rest, "&goodrate=");
  const auto goodRate = TakeUntil(rest, "&s=");
  if (!keyword || !fragment || !loc || !goodRate || rest.empty() || rest.size() > 9 ||
      (rest.size() > 1 && rest.front() == '0') ||
      !std::ranges::all_of(rest, [](char c) { return c >= '0' && c <= '9'; }) ||
      !EncodedAsTheProgramDoes(*keyword) || !EncodedAsTheProgramDoes(*loc) ||
      !OneOf(std::string(*fragment), kShopTypes, &ShopTypeFragment) ||
      !OneOf(std::string(*goodRate), kRatings, &GoodRateValue)) {
    return std::nullopt;
  }
  const int offset = std::stoi(std::string(rest));
  if (offset % 20 != 0) {
    return std::nullopt;
  }
  return SearchRequest{*DecodeQueryValue(*keyword), offset / 20};
}

// The value of a header in a request head, or empty.
std::string_view HeaderValue(std::string_view head, std::string_view name) {
  const std::string key = "\r\n" + std::string(name) + ": ";
  const std::size_t at = head.find(key);
  if (at == std::string_view::npos) {
    return {};
  }
  const std::size_t start = at + key.size();
  return head.substr(start, head.find("\r\n", start) - start);
}

bool HasCookie(std::string_view cookies, std::string_view cookie) {
  std::string_view header = cookies;
  while (!header.empty()) {
    const std::size_t end = header.find("; ");
    if (header.substr(0, end) == cookie) {
      return true;
    }
    header.remove_prefix(end == std::string_view::npos ? header.size() : end + 2);
  }
  return false;
}

std::string Chunked(std::string_view body) {
  std::string chunked;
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

std::string Refusal(std::string_view statusLine) {
  return HttpResponse(statusLine, {"Content-Type: text/html; charset=utf-8"},
                      "<html><body>" + std::string(statusLine) + "</body></html>");
}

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
  bytes.insert(bytes.find(before), insertion);
  return bytes;
}

// The shop's page with bytes of its own put in before a marker of its markup.
std::string ShopPageWith(const GeneratedShop& shop, const std::u16string& charset,
                         std::string_view before, std::string_view insertion) {
  return ShopPageResponse(charset, Inserted(ShopPageBytes(GenerateShopPage(shop, charset), charset),
                                            before, insertion));
}

// Goods lines in GBK up to the size of a huge page.
std::string HugeGoods() {
  const std::string line = Gbk().Encode(
      u"  <li><a href=\"//item.taobao.com/item.htm?id=1\">"
      u"秋冬新款加厚保暖连衣裙</a><em>&yen;128.00</em></li>\n");
  std::string goods;
  goods.reserve(kHugeGoodsBytes + line.size());
  while (goods.size() < kHugeGoodsBytes)
    goods += line;
  return goods;
}

std::string DeeplyNested(const GeneratedShop& shop) {
  std::string opening;
  std::string closing;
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

bool GivesContact(ShopPageKind kind) {
  switch (kind) {
    case ShopPageKind::Missing:
    case ShopPageKind::WithoutContact:
    case ShopPageKind::Stall:
    case ShopPageKind::ResetInBody:
    case ShopPageKind::RedirectLoop:
    case ShopPageKind::ManyCookies:
      return false;
    default:
      return true;
  }
}

// Every target a listed shop answers: its own and the one its redirect leads to.
std::vector<std::string> ShopTargets(const std::string& path, ShopPageKind kind) {
  if (kind == ShopPageKind::RelativeRedirect)
    return {path, path + std::string(kRedirectDocument)};
  if (kind == ShopPageKind::ControlCharacterRedirect)
    return {path, path + std::string(kControlCharactersSent)};
  return {path};
}

// Every reply of one listed shop by request target: its page, or the redirect
// and the page it leads to, or a 404, or a fault.
std::map<std::string, StandInReply> ShopReplies(const std::string& path, const ServedShop& served) {
  const GeneratedShop& shop = served.shop;
  switch (served.kind) {
    case ShopPageKind::GbkLabelledGb2312:
      return {{path, {ShopPage(shop, u"gb2312")}}};
    case ShopPageKind::Utf8:
    case ShopPageKind::WithoutContact:
      return {{path, {ShopPage(shop, u"utf-8")}}};
    case ShopPageKind::RelativeRedirect:
      return {{path, {RelativeRedirect(path)}},
              {path + std::string(kRedirectDocument), {ShopPage(shop, u"gbk")}}};
    case ShopPageKind::Missing:
      break;
    case ShopPageKind::Stall:
      return {{path, {{}, StandInReply::Fault::Stall}}};
    case ShopPageKind::ResetInBody:
      return {{path, {ShopPage(shop, u"gbk"), StandInReply::Fault::ResetHalfway}}};
    case ShopPageKind::Huge:
      return {{path, {ShopPageWith(shop, u"gbk", "</ul>\n</div>\n</div>", HugeGoods())}}};
    case ShopPageKind::GbkWithInvalidBytes:
      return {{path, {ShopPageWith(shop, u"gbk", "</ul>\n</div>\n</div>", kMalformedGbk)}}};
    case ShopPageKind::Utf8WithInvalidBytes:
      return {{path, {ShopPageWith(shop, u"utf-8", "</ul>\n</div>\n</div>", kMalformedUtf8)}}};
    case ShopPageKind::DeeplyNested:
      return {{path, {DeeplyNested(shop)}}};
    case ShopPageKind::RedirectLoop:
      return {{path, {Redirect(path)}}};
    case ShopPageKind::ControlCharacterRedirect:
      return {{path, {Redirect(path + std::string(kControlCharacters))}},
              {path + std::string(kControlCharactersSent), {ShopPage(shop, u"gbk")}}};
    case ShopPageKind::ManyCookies:
      return {{path, {PageAfterManyCookies(shop)}}};
  }
  return {{path, {Refusal("HTTP/1.1 404 Not Found")}}};
}

}  // namespace

StandInMarketplace::StandInMarketplace(Options options)
    : options_(std::move(options)),
      server_([this](ScriptedConnection& connection) { Serve(connection); }, options_.port) {
  if (options_.hostile) {
    // Made, with its shops' pages, before any request, so that every answer
    // comes at once: a slow one would read as a stall of its own.
    std::unique_lock lock(mutex_);
    MadePage made = MakeResultsPage({u"女装", 0}, nextFolder_++);
    hostilePage_.page = made.page;
    Register({u"女装", 0}, std::move(made));
    prepared_.wait(lock, [&] { return shopResponses_.size() == shopTargets_.size(); });
  }
}

std::u16string StandInMarketplace::SearchEndpoint() const {
  return FromUtf8(server_.Url(""));
}

std::vector<ServedShop> StandInMarketplace::ServedShops(const std::u16string& keyword,
                                                        int pageIndex) const {
  const std::lock_guard lock(mutex_);
  const auto page = resultsPages_.find({keyword, pageIndex});
  return page == resultsPages_.end() ? std::vector<ServedShop>{} : page->second.shops;
}

void StandInMarketplace::Serve(ScriptedConnection& connection) {
  while (const std::optional<std::string> head = connection.ReadRequest()) {
    if (options_.onRequest) {
      options_.onRequest(*head);
    }
    const StandInReply reply = Respond(*head);
    switch (reply.fault) {
      case StandInReply::Fault::None:
        connection.Send(reply.bytes);
        break;
      case StandInReply::Fault::Stall:
        connection.AwaitClose(kLongestStall);
        return;
      case StandInReply::Fault::ResetHalfway:
        connection.Send(std::string_view(reply.bytes).substr(0, reply.bytes.size() / 2));
        connection.Reset();
        return;
    }
  }
}

StandInMarketplace::~StandInMarketplace() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  prepared_.notify_all();
  for (std::thread& preparer : preparers_) {
    preparer.join();
  }
}

StandInReply StandInMarketplace::Respond(const std::string& head) {
  std::unique_lock lock(mutex_);
  const std::string_view requestLine = std::string_view(head).substr(0, head.find("\r\n"));
  constexpr std::string_view kGet = "GET ";
  const std::size_t targetEnd = requestLine.rfind(' ');
  if (!requestLine.starts_with(kGet) || targetEnd < kGet.size()) {
    return {Refusal("HTTP/1.1 400 Bad Request")};
  }
  const std::string_view target = requestLine.substr(kGet.size(), targetEnd - kGet.size());
  if (target.starts_with("/search?")) {
    return RespondToSearch(target.substr(target.find('?') + 1), lock);
  }
  if (target.starts_with("/shop/")) {
    return RespondWithShopPage(std::string(target), HeaderValue(head, "Cookie"), lock);
  }
  return {Refusal(target == "/search" ? "HTTP/1.1 400 Bad Request" : "HTTP/1.1 404 Not Found")};
}

StandInReply StandInMarketplace::RespondToSearch(std::string_view query,
                                                 std::unique_lock<std::mutex>& lock) {
  const std::optional<SearchRequest> search = ParseSearchQuery(query);
  if (!search) {
    return {Refusal("HTTP/1.1 400 Bad Request")};
  }
  if (options_.hostile && search->pageIndex > 0) {
    return {{}, StandInReply::Fault::Stall};
  }
  if (!options_.failingKeyword.empty() && search->keyword == options_.failingKeyword) {
    return {Refusal("HTTP/1.1 500 Internal Server Error")};
  }
  const ResultsPage& page = ResultsPageFor(search->keyword, search->pageIndex, lock);
  PrepareNextResultsPage(search->keyword, search->pageIndex);
  std::vector<std::string> headers{
      "Content-Type: text/html",
      "Set-Cookie: " + std::string(kSessionCookie) + "; Path=/; Max-Age=31536000",
      "Set-Cookie: " + std::string(kLoginCookie) + "; Path=/; HttpOnly"};
  if (search->pageIndex % 2 == 0) {
    return {HttpResponse("HTTP/1.1 200 OK", std::move(headers), page.bytes)};
  }
  headers.push_back("Transfer-Encoding: chunked");
  return {HttpResponse("HTTP/1.1 200 OK", std::move(headers), Chunked(page.bytes))};
}

const StandInMarketplace::ResultsPage& StandInMarketplace::ResultsPageFor(
    const std::u16string& keyword, int pageIndex, std::unique_lock<std::mutex>& lock) {
  const PageKey key{keyword, pageIndex};
  prepared_.wait(lock, [&] { return stopping_ || !resultsUnderWay_.contains(key); });
  const auto known = resultsPages_.find(key);
  if (known != resultsPages_.end()) {
    return known->second;
  }
  if (options_.hostile) {
    // Every keyword gets the same hostile page.
    return resultsPages_.emplace(key, hostilePage_.page).first->second;
  }
  MadePage made = MakeResultsPage(key, nextFolder_++);
  return Register(key, std::move(made));
}

// The next page of the same search is made while the program reads this one.
void StandInMarketplace::PrepareNextResultsPage(const std::u16string& keyword, int pageIndex) {
  const PageKey next{keyword, pageIndex + 1};
  if (stopping_ || options_.hostile || resultsPages_.contains(next) ||
      resultsUnderWay_.contains(next)) {
    return;
  }
  resultsUnderWay_.insert(next);
  const int folder = nextFolder_++;
  preparers_.emplace_back([this, next, folder] {
    MadePage made = MakeResultsPage(next, folder);
    {
      const std::lock_guard lock(mutex_);
      Register(next, std::move(made));
      resultsUnderWay_.erase(next);
    }
    prepared_.notify_all();
  });
}

StandInMarketplace::MadePage StandInMarketplace::MakeResultsPage(const PageKey& key,
                                                                 int folderNumber) const {
  const std::string folder = "/shop/" + std::to_string(folderNumber) + "/";
  const std::u16string shopAddress = FromUtf8(server_.Url(folder).substr(std::strlen("http://")));
  MarketPageOptions options;
  options.ShopCount = options_.hostile ? kHostileShops : options_.shopsPerPage;
  options.Keyword = key.first;
  options.MarketDomain = options_.marketDomain;
  options.Seed = static_cast<std::uint32_t>(std::hash<std::u16string>{}(key.first)) + key.second;
  options.Charset = u"gbk";
  options.ShopUrl = [&](std::uint32_t id) { return shopAddress + DecimalText(id); };
  const GeneratedResultsPage generated = GenerateResultsPage(options);

  std::string bytes = Gbk().Encode(generated.Text);
  if (options_.hostile) {
    bytes = Inserted(std::move(bytes), "</head>", "<!-- " + std::string(kMalformedGbk) + " -->");
  }
  MadePage made{{std::move(bytes), {}}, {}};
  const std::size_t hostileKinds = options_.hostile ? kHostileShopPageKinds.size() : 0;
  for (std::size_t i = 0; i < generated.Shops.size(); ++i) {
    ServedShop served{generated.Shops[i],
                      i < hostileKinds
                          ? kHostileShopPageKinds[i]
                          : kShopPageKinds[(i - hostileKinds) % kShopPageKinds.size()]};
    if (!GivesContact(served.kind)) {
      served.shop.Contact.clear();
    }
    // A hostile marketplace answers only the shops a harvest asks for.
    if (!options_.hostile || i < kHandledShops) {
      made.shopPages.emplace_back(folder + std::to_string(served.shop.Id), served);
    }
    made.page.shops.push_back(std::move(served));
  }
  return made;
}

const StandInMarketplace::ResultsPage& StandInMarketplace::Register(const PageKey& key,
                                                                    MadePage made) {
  for (const auto& [path, served] : made.shopPages) {
    for (std::string& target : ShopTargets(path, served.kind)) {
      shopTargets_.insert(std::move(target));
    }
  }
  PrepareInTheBackground(std::move(made.shopPages));
  return resultsPages_.emplace(key, std::move(made.page)).first->second;
}

// The shop pages of a results page are made while the program reads that page,
// as a server with its pages at hand would answer at once.
void StandInMarketplace::PrepareInTheBackground(
    std::vector<std::pair<std::string, ServedShop>> shopPages) {
  if (stopping_) {
    return;
  }
  preparers_.emplace_back([this, shopPages = std::move(shopPages)] {
    for (const auto& [path, served] : shopPages) {
      std::map<std::string, StandInReply> replies = ShopReplies(path, served);
      {
        const std::lock_guard lock(mutex_);
        shopResponses_.merge(replies);
      }
      prepared_.notify_all();
    }
  });
}

StandInReply StandInMarketplace::RespondWithShopPage(const std::string& target,
                                                     std::string_view cookies,
                                                     std::unique_lock<std::mutex>& lock) {
  if (!HasCookie(cookies, kSessionCookie) || !HasCookie(cookies, kLoginCookie)) {
    return {Refusal("HTTP/1.1 403 Forbidden")};
  }
  if (!shopTargets_.contains(target)) {
    return {Refusal("HTTP/1.1 404 Not Found")};
  }
  prepared_.wait(lock, [&] { return stopping_ || shopResponses_.contains(target); });
  const auto response = shopResponses_.find(target);
  return response == shopResponses_.end()
             ? StandInReply{Refusal("HTTP/1.1 503 Service Unavailable")}
             : response->second;
}

}  // namespace velkor::test
