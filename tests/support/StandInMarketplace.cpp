#include "StandInMarketplace.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "AnsiCodePage.h"
#include "AsciiText.h"
#include "SearchFilters.h"
#include "UrlEncodeKeyword.h"
#include "Utf.h"

namespace velkor::test {
namespace {

constexpr std::size_t kChunkSize = 4096;
constexpr std::array kShopPageKinds{ShopPageKind::GbkLabelledGb2312, ShopPageKind::Utf8,
                                    ShopPageKind::RelativeRedirect, ShopPageKind::Missing,
                                    ShopPageKind::WithoutContact};
constexpr std::string_view kRedirectDocument = "/index.htm";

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

std::string ShopPage(const GeneratedShop& shop, const std::u16string& charset) {
  const std::u16string page = GenerateShopPage(shop, charset);
  const bool gbk = charset != u"utf-8";
  return HttpResponse("HTTP/1.1 200 OK", {"Content-Type: text/html; charset=" + ToUtf8(charset)},
                      gbk ? Gbk().Encode(page) : ToUtf8(page));
}

// To the shop's document in a folder named after it, given relative to the
// shop's own folder.
std::string RelativeRedirect(std::string_view path) {
  const std::string document(path.substr(path.rfind('/') + 1));
  return HttpResponse(
      "HTTP/1.1 302 Found",
      {"Location: " + document + std::string(kRedirectDocument), "Content-Type: text/html"},
      "<html><body>Moved</body></html>");
}

// Every response of one listed shop by request target: its page, or the
// redirect and the page it leads to, or a 404.
std::map<std::string, std::string> ShopResponses(const std::string& path,
                                                 const ServedShop& served) {
  switch (served.kind) {
    case ShopPageKind::GbkLabelledGb2312:
      return {{path, ShopPage(served.shop, u"gb2312")}};
    case ShopPageKind::Utf8:
    case ShopPageKind::WithoutContact:
      return {{path, ShopPage(served.shop, u"utf-8")}};
    case ShopPageKind::RelativeRedirect:
      return {{path, RelativeRedirect(path)},
              {path + std::string(kRedirectDocument), ShopPage(served.shop, u"gbk")}};
    case ShopPageKind::Missing:
      break;
  }
  return {{path, Refusal("HTTP/1.1 404 Not Found")}};
}

}  // namespace

StandInMarketplace::StandInMarketplace(Options options)
    : options_(std::move(options)),
      server_([this](ScriptedConnection& connection) { Serve(connection); }, options_.port) {}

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
    connection.Send(Respond(*head));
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

std::string StandInMarketplace::Respond(const std::string& head) {
  std::unique_lock lock(mutex_);
  const std::string_view requestLine = std::string_view(head).substr(0, head.find("\r\n"));
  constexpr std::string_view kGet = "GET ";
  const std::size_t targetEnd = requestLine.rfind(' ');
  if (!requestLine.starts_with(kGet) || targetEnd < kGet.size()) {
    return Refusal("HTTP/1.1 400 Bad Request");
  }
  const std::string_view target = requestLine.substr(kGet.size(), targetEnd - kGet.size());
  if (target.starts_with("/search?")) {
    return RespondToSearch(target.substr(target.find('?') + 1), lock);
  }
  if (target.starts_with("/shop/")) {
    return RespondWithShopPage(std::string(target), HeaderValue(head, "Cookie"), lock);
  }
  return Refusal(target == "/search" ? "HTTP/1.1 400 Bad Request" : "HTTP/1.1 404 Not Found");
}

std::string StandInMarketplace::RespondToSearch(std::string_view query,
                                                std::unique_lock<std::mutex>& lock) {
  const std::optional<SearchRequest> search = ParseSearchQuery(query);
  if (!search) {
    return Refusal("HTTP/1.1 400 Bad Request");
  }
  if (!options_.failingKeyword.empty() && search->keyword == options_.failingKeyword) {
    return Refusal("HTTP/1.1 500 Internal Server Error");
  }
  const ResultsPage& page = ResultsPageFor(search->keyword, search->pageIndex, lock);
  PrepareNextResultsPage(search->keyword, search->pageIndex);
  std::vector<std::string> headers{
      "Content-Type: text/html",
      "Set-Cookie: " + std::string(kSessionCookie) + "; Path=/; Max-Age=31536000",
      "Set-Cookie: " + std::string(kLoginCookie) + "; Path=/; HttpOnly"};
  if (search->pageIndex % 2 == 0) {
    return HttpResponse("HTTP/1.1 200 OK", std::move(headers), page.bytes);
  }
  headers.push_back("Transfer-Encoding: chunked");
  return HttpResponse("HTTP/1.1 200 OK", std::move(headers), Chunked(page.bytes));
}

const StandInMarketplace::ResultsPage& StandInMarketplace::ResultsPageFor(
    const std::u16string& keyword, int pageIndex, std::unique_lock<std::mutex>& lock) {
  const PageKey key{keyword, pageIndex};
  prepared_.wait(lock, [&] { return stopping_ || !resultsUnderWay_.contains(key); });
  const auto known = resultsPages_.find(key);
  if (known != resultsPages_.end()) {
    return known->second;
  }
  MadePage made = MakeResultsPage(key, nextFolder_++);
  return Register(key, std::move(made));
}

// The next page of the same search is made while the program reads this one.
void StandInMarketplace::PrepareNextResultsPage(const std::u16string& keyword, int pageIndex) {
  const PageKey next{keyword, pageIndex + 1};
  if (stopping_ || resultsPages_.contains(next) || resultsUnderWay_.contains(next)) {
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
  options.ShopCount = options_.shopsPerPage;
  options.Keyword = key.first;
  options.MarketDomain = options_.marketDomain;
  options.Seed = static_cast<std::uint32_t>(std::hash<std::u16string>{}(key.first)) + key.second;
  options.Charset = u"gbk";
  options.ShopUrl = [&](std::uint32_t id) { return shopAddress + DecimalText(id); };
  const GeneratedResultsPage generated = GenerateResultsPage(options);

  MadePage made{{Gbk().Encode(generated.Text), {}}, {}};
  for (std::size_t i = 0; i < generated.Shops.size(); ++i) {
    ServedShop served{generated.Shops[i], kShopPageKinds[i % kShopPageKinds.size()]};
    if (served.kind == ShopPageKind::Missing || served.kind == ShopPageKind::WithoutContact) {
      served.shop.Contact.clear();
    }
    made.shopPages.emplace_back(folder + std::to_string(served.shop.Id), served);
    made.page.shops.push_back(std::move(served));
  }
  return made;
}

const StandInMarketplace::ResultsPage& StandInMarketplace::Register(const PageKey& key,
                                                                    MadePage made) {
  for (const auto& [path, served] : made.shopPages) {
    shopTargets_.insert(path);
    if (served.kind == ShopPageKind::RelativeRedirect) {
      shopTargets_.insert(path + std::string(kRedirectDocument));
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
      std::map<std::string, std::string> responses = ShopResponses(path, served);
      {
        const std::lock_guard lock(mutex_);
        shopResponses_.merge(responses);
      }
      prepared_.notify_all();
    }
  });
}

std::string StandInMarketplace::RespondWithShopPage(const std::string& target,
                                                    std::string_view cookies,
                                                    std::unique_lock<std::mutex>& lock) {
  if (!HasCookie(cookies, kSessionCookie) || !HasCookie(cookies, kLoginCookie)) {
    return Refusal("HTTP/1.1 403 Forbidden");
  }
  if (!shopTargets_.contains(target)) {
    return Refusal("HTTP/1.1 404 Not Found");
  }
  prepared_.wait(lock, [&] { return stopping_ || shopResponses_.contains(target); });
  const auto response = shopResponses_.find(target);
  return response == shopResponses_.end() ? Refusal("HTTP/1.1 503 Service Unavailable")
                                          : response->second;
}

}  // namespace velkor::test
