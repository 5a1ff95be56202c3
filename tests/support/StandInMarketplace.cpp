#include "support/StandInMarketplace.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "platform/Utf.h"
#include "support/StandInRequest.h"

namespace velkor::test {
namespace {

constexpr std::chrono::seconds kLongestStall{30};

// Where a results page's shops lie: "/shop/<keyword's UTF-8 in hex>-<page index>/",
// one folder for each page, the same in every stand-in.
std::string FolderOf(const std::u16string& keyword, int pageIndex) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string folder = "/shop/";
  // The keyword "ab" on page 0 gives "/shop/6162-0/", so no keyword can bring a slash or a
  // question mark into the path. The byte is unsigned because a negative one would index outside
  // kDigits.
  for (const unsigned char byte : ToUtf8(keyword)) {
    folder += kDigits[byte >> 4];
    folder += kDigits[byte & 0xF];
  }
  folder += '-';
  folder += std::to_string(pageIndex);
  folder += '/';
  return folder;
}

}  // namespace

StandInMarketplace::StandInMarketplace(Options options)
    : options_(std::move(options)),
      server_([this](ScriptedConnection& connection) { Serve(connection); }, options_.port,
              ScriptedServer::Connections::AtOnce) {
  if (options_.hostile) {
    // Made, with its shops' pages, before any request, so that every answer
    // comes at once: a slow one would read as a stall of its own.
    std::unique_lock lock(mutex_);
    MadePage made = MakeResultsPage({u"女装", 0});
    hostilePage_ = made.page;
    Register({u"女装", 0}, std::move(made));
    // Waiting gives up the lock, which the preparing thread needs to file its replies.
    prepared_.wait(lock, [&] { return cache_.AllRepliesMade(); });
  }
}

std::u16string StandInMarketplace::SearchEndpoint() const {
  return FromUtf8(server_.Url(""));
}

std::vector<ServedShop> StandInMarketplace::ServedShops(const std::u16string& keyword,
                                                        int pageIndex) const {
  const std::lock_guard lock(mutex_);
  const ResultsPage* page = cache_.Find({keyword, pageIndex});
  return page ? page->shops : std::vector<ServedShop>{};
}

void StandInMarketplace::Serve(ScriptedConnection& connection) {
  while (const std::optional<std::string> head = connection.ReadRequest()) {
    // Called before Respond takes the lock, so the callback may use ServedShops or
    // SetFailingKeyword, and a keyword set there already applies to this request.
    if (options_.onRequest) {
      options_.onRequest(*head);
    }
    // A copy, so nothing in the cache is touched while a slow client is being sent to.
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
      case StandInReply::Fault::Endless:
        if (connection.Send(reply.bytes)) {
          while (connection.Send(EndlessGoods())) {
          }
        }
        return;
    }
  }
}

StandInMarketplace::~StandInMarketplace() {
  {
    // Set under the lock so that no waiting thread misses it. From then on preparers_ no longer
    // grows, as both places that start threads check the flag under this lock. It is released
    // before joining because the preparers take it to finish.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  prepared_.notify_all();
  for (std::thread& preparer : preparers_) {
    preparer.join();
  }
}

std::optional<StandInReply> StandInMarketplace::Throttled() {
  ++requests_;
  if (!options_.throttle)
    return std::nullopt;
  constexpr long kTooManyEvery = 10;
  constexpr long kUnavailableEvery = 25;
  const std::string_view page = "<html><body>Come back later</body></html>";
  if (requests_ % kTooManyEvery == 0) {
    return StandInReply{HttpResponse("HTTP/1.1 429 Too Many Requests",
                                     {"Content-Type: text/html", "Retry-After: 1"}, page)};
  }
  if (requests_ % kUnavailableEvery == 0) {
    return StandInReply{
        HttpResponse("HTTP/1.1 503 Service Unavailable", {"Content-Type: text/html"}, page)};
  }
  return std::nullopt;
}

std::string StandInMarketplace::ShopTarget(const ShopPlace& shop) const {
  const std::lock_guard lock(mutex_);
  const ResultsPage* page = cache_.Find({shop.keyword, shop.pageIndex});
  if (page == nullptr || shop.entry < 1 ||
      static_cast<std::size_t>(shop.entry) > page->shops.size())
    return {};
  const std::string address =
      ToUtf8(page->shops[static_cast<std::size_t>(shop.entry) - 1].shop.ShopUrl);
  return address.substr(address.find('/'));
}

bool StandInMarketplace::IsUnavailable(std::string_view target) const {
  if (!options_.unavailableShop)
    return false;
  const ResultsPage* page =
      cache_.Find({options_.unavailableShop->keyword, options_.unavailableShop->pageIndex});
  const auto entry = static_cast<std::size_t>(options_.unavailableShop->entry);
  if (page == nullptr || entry < 1 || entry > page->shops.size())
    return false;
  const std::string address = ToUtf8(page->shops[entry - 1].shop.ShopUrl);
  return address.substr(address.find('/')) == target;
}

void StandInMarketplace::SetUnavailableShop(std::optional<ShopPlace> shop) {
  const std::lock_guard lock(mutex_);
  options_.unavailableShop = std::move(shop);
}

StandInReply StandInMarketplace::Respond(const std::string& head) {
  std::unique_lock lock(mutex_);
  if (std::optional<StandInReply> busy = Throttled())
    return *std::move(busy);
  const std::optional<std::string_view> target = GetTarget(head);
  if (!target) {
    return {Refusal("HTTP/1.1 400 Bad Request")};
  }
  if (target->starts_with("/search?")) {
    return RespondToSearch(target->substr(target->find('?') + 1), lock);
  }
  if (target->starts_with("/shop/")) {
    return RespondWithShopPage(std::string(*target), HeaderValue(head, "Cookie"), lock);
  }
  return {Refusal(*target == "/search" ? "HTTP/1.1 400 Bad Request" : "HTTP/1.1 404 Not Found")};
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
  if (!options_.busyKeyword.empty() && search->keyword == options_.busyKeyword) {
    return {Refusal("HTTP/1.1 503 Service Unavailable")};
  }
  if (!options_.signInKeyword.empty() && search->keyword == options_.signInKeyword) {
    return {HttpResponse("HTTP/1.1 200 OK", {"Content-Type: text/html; charset=utf-8"},
                         "<html><body><form action=\"/login\">请登录</form></body></html>")};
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

const ResultsPage& StandInMarketplace::ResultsPageFor(const std::u16string& keyword, int pageIndex,
                                                      std::unique_lock<std::mutex>& lock) {
  const PageKey key{keyword, pageIndex};
  // If another thread is making this page, its result is awaited instead of made twice. Releasing
  // the lock while waiting lets that thread file it.
  prepared_.wait(lock, [&] { return stopping_ || !cache_.UnderWay(key); });
  if (const ResultsPage* known = cache_.Find(key)) {
    return *known;
  }
  // Filed under the requested keyword too, so that ServedShops finds it; the shop addresses remain
  // those of the page made in the constructor, whose replies are ready.
  if (options_.hostile) {
    // Every keyword gets the same hostile page.
    return cache_.Keep(key, hostilePage_);
  }
  // Other clients go on meanwhile; one asking for this page waits for it.
  cache_.MarkUnderWay(key);
  // The mark has to be set before this: another thread entering now then waits for the key.
  lock.unlock();
  MadePage made = MakeResultsPage(key);
  lock.lock();
  const ResultsPage& page = Register(key, std::move(made));
  prepared_.notify_all();
  return page;
}

// The next page of the same search is made while the program reads this one.
void StandInMarketplace::PrepareNextResultsPage(const std::u16string& keyword, int pageIndex) {
  const PageKey next{keyword, pageIndex + 1};
  if (stopping_ || options_.hostile || cache_.Has(next)) {
    return;
  }
  // Marked here and not in the thread, or a request arriving before the thread starts would make
  // the page a second time.
  cache_.MarkUnderWay(next);
  preparers_.emplace_back([this, next] {
    MadePage made = MakeResultsPage(next);
    {
      const std::lock_guard lock(mutex_);
      // Starts the page's own shop pages as well, but not the results page after it: that waits
      // until this one is requested.
      Register(next, std::move(made));
    }
    prepared_.notify_all();
  });
}

std::vector<std::string> StandInMarketplace::Targets() const {
  std::vector<std::string> targets;
  for (const std::string& head : Log()) {
    if (const std::optional<std::string_view> target = GetTarget(head))
      targets.emplace_back(*target);
  }
  return targets;
}

std::map<std::string, int> Counted(const std::vector<std::string>& targets) {
  std::map<std::string, int> counts;
  for (const std::string& target : targets)
    ++counts[target];
  return counts;
}

bool StandInMarketplace::AwaitRequests(std::size_t count) const {
  const auto limit = std::chrono::steady_clock::now() + kLongestStall;
  while (Log().size() < count && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return Log().size() >= count;
}

void StandInMarketplace::SetFailingKeyword(std::u16string keyword) {
  const std::lock_guard lock(mutex_);
  options_.failingKeyword = std::move(keyword);
}

MadePage StandInMarketplace::MakeResultsPage(const PageKey& key) const {
  ResultsPageOrder order;
  order.keyword = key.first;
  order.pageIndex = key.second;
  order.sameShopsForEveryKeyword = options_.sameShopsForEveryKeyword;
  // The folder leaves the keyword out, so a shop found under many keywords has one address: page 2
  // lies in "/shop/p2/" for each of them.
  if (order.sameShopsForEveryKeyword) {
    // Appended, which GCC 12 at -O3 does not take for an overlapping copy.
    order.folder = "/shop/p";
    order.folder += std::to_string(key.second);
    order.folder += '/';
  } else {
    order.folder = FolderOf(key.first, key.second);
  }
  order.shopAddress = FromUtf8(server_.Url(order.folder).substr(std::strlen("http://")));
  order.shopsPerPage = options_.shopsPerPage;
  order.hostile = options_.hostile;
  order.marketDomain = options_.marketDomain;
  return velkor::test::MakeResultsPage(order);
}

const ResultsPage& StandInMarketplace::Register(const PageKey& key, MadePage made) {
  // The caller holds the lock. Targets are expected before their replies are made, so an early
  // request waits instead of getting 404, and they are read here before the next line moves them
  // away.
  cache_.ExpectShopPages(made.shopPages);
  PrepareInTheBackground(std::move(made.shopPages));
  return cache_.Keep(key, std::move(made.page));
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
      // Made without the lock, as a page may hold 50 MB and other connections go on meanwhile.
      // Replies are filed shop by shop, so the first can be sent before the last is made.
      std::map<std::string, StandInReply> replies = ShopReplies(path, served);
      {
        const std::lock_guard lock(mutex_);
        cache_.AddReplies(std::move(replies));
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
  if (!cache_.Expects(target)) {
    return {Refusal("HTTP/1.1 404 Not Found")};
  }
  if (IsUnavailable(target)) {
    return {Refusal("HTTP/1.1 503 Service Unavailable")};
  }
  prepared_.wait(lock, [&] { return stopping_ || cache_.Reply(target) != nullptr; });
  const StandInReply* reply = cache_.Reply(target);
  return reply ? *reply : StandInReply{Refusal("HTTP/1.1 503 Service Unavailable")};
}

}  // namespace velkor::test
