#include "journal/PostgresJournal.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "harvest/KeywordList.h"
#include "journal/JournalFailure.h"
#include "journal/PostgresSql.h"
#include "platform/AsciiText.h"
#include "platform/ProcessIdentity.h"
#include "platform/Utf.h"
#include "postgres/DatabaseFailure.h"
#include "postgres/PostgresTransaction.h"

namespace velkor {

namespace {

// The schema, the session's functions and the statements, from
// sql/postgres-*.sql.
using namespace postgres_sql;

std::string Number(int value) {
  return std::to_string(value);
}

// This machine and process, and the journal's number in the process, which
// no other live worker shares; it stays the same when the connection is made
// again.
std::string WorkerName() {
  static std::atomic<int> journals = 0;
  return MachineName() + ":" + std::to_string(ThisProcessId()) + "/" + std::to_string(++journals);
}

// The waits before a lost connection is made again and its statement asked
// again.
constexpr std::chrono::seconds kReconnectionWaits[] = {std::chrono::seconds(1),
                                                       std::chrono::seconds(5)};

}  // namespace

// Every statement asked so is safe to repeat: one whose answer was lost may
// have been carried out.
PostgresResult PostgresJournal::Retried(std::string_view sql, const Parameters& parameters) const {
  for (std::size_t attempt = 0;; ++attempt) {
    try {
      if (attempt > 0) {
        std::this_thread::sleep_for(kReconnectionWaits[attempt - 1]);
        connection_->Reconnect();
        connection_->ExecuteScript(kSessionFunctions);
      }
      return connection_->Execute(sql, parameters);
    } catch (const DatabaseFailure& failure) {
      if (!failure.ConnectionLost() || attempt == std::size(kReconnectionWaits))
        throw;
    }
  }
}

template <class Work>
auto PostgresJournal::Guarded(Work work) const {
  try {
    return work();
  } catch (const DatabaseFailure& failure) {
    throw JournalFailure(failure.Message());
  }
}

std::chrono::steady_clock::time_point PostgresJournal::Now() const {
  return std::chrono::steady_clock::now() + clockMoved_;
}

void PostgresJournal::MoveClockForTests(std::chrono::milliseconds by) {
  clockMoved_ += by;
  Guarded([&] {
    connection_->Configure(
        {{"velkor.clock_offset", std::to_string(clockMoved_.count()) + " milliseconds"}});
  });
}

// The parameters $1 to $3 that name this worker's claim on the page.
std::vector<std::optional<std::string>> PostgresJournal::ClaimOf(const PagePlace& page) const {
  return {Number(page.KeywordIndex), Number(page.PageIndex), worker_};
}

std::string PostgresJournal::LeaseSeconds() const {
  return std::to_string(lease_.count());
}

std::u16string PostgresJournal::StoppedMessage() const {
  return FromUtf8("The shared harvest in '" + Name() + "' has stopped: a results page failed.");
}

PostgresJournal::PostgresJournal(std::string_view uri, std::chrono::seconds lease,
                                 const ConnectionWarning& warn)
    : lease_(lease) {
  Guarded([&] {
    connection_ = std::make_unique<PostgresConnection>(uri, warn);
    worker_ = WorkerName();
    Identify();
    connection_->Configure(SessionLimits(lease_));
    connection_->ExecuteScript(kSessionFunctions);
  });
}

PostgresJournal::~PostgresJournal() {
  Release();
}

// A database without tables is a journal that holds no harvest yet; one with
// tables of its own is not for us.
void PostgresJournal::Identify() {
  const PostgresResult version = connection_->Execute(kTablesHeld);
  if (!version.Boolean(0, 0, "pg_tables")) {
    if (version.Integer(0, 1, "pg_tables") != 0)
      throw JournalRefusal(
          FromUtf8("The database '" + Name() + "' holds other tables than a harvest journal."));
    return;
  }
  const std::string kept = connection_->Execute(kReadVersion).Value(0, 0, "SchemaVersion");
  if (kept != Number(kSchemaVersion))
    throw JournalOfOtherVersion(Name(), kept, kSchemaVersion);
  Load();
}

void PostgresJournal::Load() {
  SearchSettings settings;
  const PostgresResult read = connection_->Execute(kReadSettings);
  for (int row = 0; row < read.Rows(); ++row)
    TakeNamedValue(settings, FromUtf8(read.Value(row, 0, "Settings")),
                   FromUtf8(read.Value(row, 1, "Settings")));
  if (settings.PageCount < 1)
    throw DamagedJournal(Name(), "it holds no page count");
  SetHarvestSize(settings);
  settings_ = settings;
}

void PostgresJournal::SetHarvestSize(const SearchSettings& settings) {
  connection_->Configure(
      {{"velkor.keyword_count",
        Number(static_cast<int>(SplitKeywordList(settings.KeywordListText).size()))},
       {"velkor.page_count", Number(settings.PageCount)}});
}

void PostgresJournal::Begin(const SearchSettings& settings) {
  Guarded([&] {
    PostgresTransaction transaction(*connection_);
    connection_->Execute(kCreationLock);
    if (connection_->Execute(kHoldsJournal).Boolean(0, 0, "pg_tables")) {
      // Another worker made it meanwhile: join it if it is this harvest.
      Load();
      if (const auto difference = FirstDifference(*settings_, settings, EverySetting())) {
        settings_.reset();
        throw JournalRefusal(
            FromUtf8("the journal '" + Name() + "' holds another harvest: " + *difference));
      }
      transaction.Commit();
      return;
    }
    connection_->ExecuteScript(kSchema);
    connection_->Execute(kInsertVersion, {Number(kSchemaVersion)});
    for (const auto& [name, value] : NamedValues(settings))
      connection_->Execute(kInsertSetting, {ToUtf8(name), ToUtf8(value)});
    const int keywords = static_cast<int>(SplitKeywordList(settings.KeywordListText).size());
    connection_->Execute(kInsertPageClaims, {Number(keywords), Number(settings.PageCount)});
    SetHarvestSize(settings);
    transaction.Commit();
    settings_ = settings;
  });
}

bool PostgresJournal::Finished() const {
  if (!settings_)
    return false;
  return Guarded([&] { return Retried(kHarvestFinished).Boolean(0, 0, "PageClaims"); });
}

std::vector<ShopRecord> PostgresJournal::Rows() {
  std::vector<ShopRecord> rows;
  if (!settings_)
    return rows;
  Guarded([&] {
    const PostgresResult read = Retried(kReadRows);
    rows.reserve(static_cast<std::size_t>(read.Rows()));
    for (int row = 0; row < read.Rows(); ++row) {
      const auto text = [&](int column) { return FromUtf8(read.Value(row, column, "Rows")); };
      rows.push_back(
          {DecimalText(row + 1), text(0), text(1), text(2), text(3), text(4), text(5), text(6)});
    }
  });
  return rows;
}

std::vector<std::pair<std::string, std::string>> PostgresJournal::SessionLimits(
    std::chrono::seconds lease) {
  const long long seconds = std::max<long long>(lease.count(), 1);
  const std::string quarter = std::to_string(std::max<long long>(seconds * 1000 / 4, 1000));
  // Silent for a quarter of the lease, then three probes a twelfth apart:
  // the server gives up on a lost machine after half of it.
  return {{"statement_timeout", quarter},
          {"idle_in_transaction_session_timeout", quarter},
          {"tcp_keepalives_idle", std::to_string(std::max<long long>(seconds / 4, 1))},
          {"tcp_keepalives_interval", std::to_string(std::max<long long>(seconds / 12, 1))},
          {"tcp_keepalives_count", "3"}};
}

void PostgresJournal::Join() {
  Retried(kJoin, {worker_});
  joined_ = true;
}

long long PostgresJournal::ClaimNext(Counted counted) {
  if (!joined_)
    Join();
  const auto asked = Now();
  const PostgresResult claim =
      Retried(kClaimNext, {worker_, LeaseSeconds(), counted == Counted::Yes ? "true" : "false"});
  if (claim.Boolean(0, 0, "HarvestState")) {
    stopped_ = true;
    throw JournalFailure(StoppedMessage());
  }
  held_.reset();
  if (claim.Boolean(0, 1, "PageClaims")) {
    held_ = PagePlace{static_cast<int>(claim.Integer(0, 2, "PageClaims")),
                      static_cast<int>(claim.Integer(0, 3, "PageClaims"))};
    renewed_ = asked;
    cut_ = false;
    handledOnPage_.clear();
    const std::string handled = claim.Value(0, 4, "HandledEntries");
    for (std::size_t at = 0; at < handled.size();) {
      const std::size_t comma = std::min(handled.find(',', at), handled.size());
      handledOnPage_.insert(std::stoi(handled.substr(at, comma - at)));
      at = comma + 1;
    }
  }
  return claim.Integer(0, 5, "PageClaims");
}

std::optional<PagePlace> PostgresJournal::NextPage() {
  if (stopped_)
    return std::nullopt;
  if (claimedAhead_) {
    claimedAhead_ = false;
    return held_;
  }
  Guarded([&] { ClaimNext(Counted::No); });
  return held_;
}

void PostgresJournal::PageFetched(const PagePlace& page) {
  if (held_ == page)
    cut_ = true;
}

// A page this worker no longer holds (its lease ran out and another took it
// over) is left: every entry counts as handled, by the other worker.
bool PostgresJournal::HandledBefore(const EntryPlace& entry) {
  return held_ != entry.Page || handledOnPage_.contains(entry.EntryNumber);
}

bool PostgresJournal::LeaseStillHeld() {
  if (Now() - renewed_ <= lease_)
    return true;
  if (Guarded([&] { return RenewLease(Asked::Again); }))
    return true;
  held_.reset();
  return false;
}

bool PostgresJournal::TakesShop(const EntryPlace& entry, const std::u16string& shopUrl) {
  if (held_ != entry.Page)
    return false;
  if (!settings_ || !settings_->Unique)
    return LeaseStillHeld();
  return Guarded([&] {
    const auto asked = Now();
    std::vector<std::optional<std::string>> parameters = ClaimOf(entry.Page);
    parameters.insert(parameters.end(),
                      {LeaseSeconds(), ToUtf8(shopUrl), Number(entry.EntryNumber)});
    const PostgresResult taken = Retried(kTakeShop, parameters);
    if (!taken.Boolean(0, 0, "PageClaims")) {
      held_.reset();
      return false;
    }
    renewed_ = asked;
    return taken.Boolean(0, 1, "ShopClaims");
  });
}

// A page without entries may ask for a sign-in, and one with an entry left
// waits for its shop: asking for either again at once would get the same.
void PostgresJournal::HoldBackPage(const PagePlace& page) {
  if (held_ != page)
    return;
  Guarded([&] { Retried(kHoldForNextRun, ClaimOf(page)); });
  held_.reset();
}

// The entry's claim on its shop goes: a shop counts as taken only once an
// entry that fetched it is kept, here or by another worker.
void PostgresJournal::LeaveEntry(const HandledEntry& entry) {
  const PagePlace& page = entry.Place.Page;
  if (held_ != page || !settings_ || !settings_->Unique || entry.ShopUrl.empty())
    return;
  Guarded([&] {
    Retried(kReleaseShop, {ToUtf8(entry.ShopUrl), Number(page.KeywordIndex), Number(page.PageIndex),
                           Number(entry.Place.EntryNumber), worker_});
  });
}

// False when the lease has run out, and the page is no longer this worker's.
bool PostgresJournal::RenewLease(Asked asked) {
  const auto sent = Now();
  std::vector<std::optional<std::string>> claim = ClaimOf(*held_);
  claim.push_back(LeaseSeconds());
  const bool holds = (asked == Asked::Again ? Retried(kRenewLease, claim)
                                            : connection_->Execute(kRenewLease, claim))
                         .AffectedRows() == 1;
  if (holds)
    renewed_ = sent;
  return holds;
}

void PostgresJournal::RecordEntry(const HandledEntry& entry, bool finishesPage) {
  if (held_ != entry.Place.Page)
    return;
  const auto asked = Now();
  std::vector<std::optional<std::string>> parameters = ClaimOf(entry.Place.Page);
  parameters.insert(parameters.end(),
                    {LeaseSeconds(), Number(entry.Place.EntryNumber), ToUtf8(entry.ShopUrl),
                     finishesPage ? "true" : "false", entry.Row ? "true" : "false"});
  const auto field = [&](std::u16string ShopRecord::*member) -> std::optional<std::string> {
    if (!entry.Row)
      return std::nullopt;
    return ToUtf8((*entry.Row).*member);
  };
  for (std::u16string ShopRecord::*member :
       {&ShopRecord::ShopTitle, &ShopRecord::WangwangId, &ShopRecord::Address, &ShopRecord::Sales,
        &ShopRecord::Contact, &ShopRecord::MainBusiness, &ShopRecord::ShopUrl})
    parameters.push_back(field(member));
  const auto [held, stopped] = Guarded([&] {
    const PostgresResult kept = Retried(kKeepEntry, parameters);
    return std::pair(kept.Boolean(0, 0, "PageClaims"), kept.Boolean(0, 1, "HarvestState"));
  });
  if (!held) {
    held_.reset();
  } else {
    renewed_ = asked;
    handledOnPage_.insert(entry.Place.EntryNumber);
    if (finishesPage)
      held_.reset();
  }
  if (stopped) {
    stopped_ = true;
    throw JournalFailure(StoppedMessage());
  }
}

// A page whose last entries were kept before, by a worker that ended before it
// came to the page's end, is finished here.
void PostgresJournal::FinishPage(const PagePlace& page) {
  if (held_ != page)
    return;
  Guarded([&] { Retried(kFinishPage, ClaimOf(page)); });
  held_.reset();
}

void PostgresJournal::KeepAlive() noexcept {
  if (!held_ || Now() - renewed_ < lease_ / 5)
    return;
  // Once: the pump must not wait for a database that went away.
  try {
    if (!RenewLease(Asked::Once))
      held_.reset();
  } catch (const DatabaseFailure&) {
    // The next entry meets the same failure, where it is asked again.
  }
}

void PostgresJournal::RunFailed() noexcept {
  stopped_ = true;
  if (!held_ || cut_)
    return;
  try {
    connection_->Execute(kFailPage, ClaimOf(*held_));
    held_.reset();
  } catch (const DatabaseFailure&) {
    // Unreachable now; the page's lease runs out and another worker retries it.
  }
}

void PostgresJournal::Release() noexcept {
  if (!held_)
    return;
  try {
    connection_->Execute(kReleasePage, ClaimOf(*held_));
  } catch (const DatabaseFailure&) {
    // Its lease runs out instead.
  }
  held_.reset();
}

Journal::Outlook PostgresJournal::Look() {
  return Guarded([&] {
    const long long unfinished = ClaimNext(Counted::Yes);
    claimedAhead_ = held_.has_value();
    if (claimedAhead_)
      return Outlook{0, 1};
    return Outlook{static_cast<int>(unfinished), 0};
  });
}

}  // namespace velkor
