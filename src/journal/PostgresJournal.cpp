#include "journal/PostgresJournal.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "harvest/KeywordList.h"
#include "journal/JournalFailure.h"
#include "platform/AsciiText.h"
#include "platform/ProcessIdentity.h"
#include "platform/Utf.h"
#include "postgres/DatabaseFailure.h"
#include "postgres/PostgresTransaction.h"

namespace velkor {

namespace {

// Any number, the same in every worker: the lock under which the first makes the harvest.
constexpr const char* kCreationLock = "SELECT pg_advisory_xact_lock(5656108)";

constexpr char kSchema[] = R"sql(
CREATE TABLE SchemaVersion (
  Version integer NOT NULL
);
CREATE TABLE Settings (
  Name text PRIMARY KEY,
  Value text NOT NULL
);
CREATE TABLE HandledEntries (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  EntryNumber integer NOT NULL,
  ShopUrl text NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
);
CREATE TABLE Rows (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  EntryNumber integer NOT NULL,
  RowNumber text,
  ShopTitle text NOT NULL,
  WangwangId text NOT NULL,
  Address text NOT NULL,
  Sales text NOT NULL,
  Contact text NOT NULL,
  MainBusiness text NOT NULL,
  ShopUrl text NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
);
CREATE TABLE FinishedPages (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex)
);
CREATE TABLE PageClaims (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  Worker text,
  Backend integer,
  ClaimExpires timestamptz,
  Failed boolean NOT NULL DEFAULT false,
  HeldNoEntries boolean NOT NULL DEFAULT false,
  PRIMARY KEY (KeywordIndex, PageIndex)
);
CREATE TABLE ShopClaims (
  ShopUrl text PRIMARY KEY,
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  EntryNumber integer NOT NULL,
  Worker text NOT NULL
);
CREATE TABLE HarvestState (
  Failed boolean NOT NULL
);
INSERT INTO HarvestState (Failed) VALUES (false)
)sql";

// Read from pg_tables under the statement's own snapshot, taken after the
// creation lock is granted; to_regclass's catalog lookup may not yet see a
// table that another worker has just committed.
constexpr const char* kHoldsJournal =
    "SELECT EXISTS (SELECT 1 FROM pg_tables "
    "  WHERE schemaname = current_schema() AND tablename = 'schemaversion')";

// The rules of a claim, made for each session so that no statement spells
// them out again.
//
// ClaimHolds: a claim holds while its lease has not run out and its worker's
// connection is still open. A worker that dies with its machine up closes its
// connection, so its page is free at once; one whose machine or network is
// lost keeps it until the lease runs out. A claim whose lease or worker is
// NULL does not hold.
//
// InHarvest: whether a page is one of the harvest's. Anyone who may write to
// the database may add a page, or rows of one, that the harvest does not
// have: never claimed, waited for, counted as unfinished or written out. The
// harvest's size is set for the session once its settings are known.
constexpr const char* kClaimRules = R"sql(
CREATE FUNCTION pg_temp.ClaimHolds(expires timestamptz, backend integer) RETURNS boolean
LANGUAGE sql VOLATILE AS
'SELECT coalesce(expires > clock_timestamp() AND backend IN (SELECT pid FROM pg_stat_activity), false)';
CREATE FUNCTION pg_temp.InHarvest(keywordIndex integer, pageIndex integer) RETURNS boolean
LANGUAGE sql STABLE AS
'SELECT keywordIndex >= 0 AND keywordIndex < current_setting(''velkor.keyword_count'')::integer
   AND pageIndex >= 0 AND pageIndex < current_setting(''velkor.page_count'')::integer'
)sql";

// $1 the worker, $2 the lease in seconds, $3 whether to count. Claims the
// first page in harvest order that is neither finished, held back nor held,
// unless the harvest has stopped; gives the stop mark, whether a page was
// claimed, the page with its handled entries, and how many pages are not
// finished, counted only when asked, since that reads every page.
constexpr const char* kClaimNext = R"sql(
WITH Stop AS (SELECT Failed FROM HarvestState),
Unfinished AS (
  SELECT c.KeywordIndex, c.PageIndex FROM PageClaims c
  WHERE pg_temp.InHarvest(c.KeywordIndex, c.PageIndex) AND NOT c.HeldNoEntries AND NOT EXISTS (SELECT 1 FROM FinishedPages f
    WHERE f.KeywordIndex = c.KeywordIndex AND f.PageIndex = c.PageIndex)),
Next AS (
  SELECT c.KeywordIndex, c.PageIndex FROM PageClaims c
  WHERE pg_temp.InHarvest(c.KeywordIndex, c.PageIndex) AND NOT c.HeldNoEntries
    AND NOT (c.Worker IS NOT NULL AND pg_temp.ClaimHolds(c.ClaimExpires, c.Backend))
    AND NOT EXISTS (SELECT 1 FROM FinishedPages f
      WHERE f.KeywordIndex = c.KeywordIndex AND f.PageIndex = c.PageIndex)
    AND NOT (SELECT Failed FROM Stop)
  ORDER BY c.KeywordIndex, c.PageIndex LIMIT 1 FOR UPDATE SKIP LOCKED),
Claimed AS (
  UPDATE PageClaims c SET Worker = $1, Backend = pg_backend_pid(),
    ClaimExpires = clock_timestamp() + make_interval(secs => $2::integer)
  FROM Next WHERE c.KeywordIndex = Next.KeywordIndex AND c.PageIndex = Next.PageIndex
  RETURNING c.KeywordIndex, c.PageIndex)
SELECT (SELECT Failed FROM Stop), k.KeywordIndex IS NOT NULL,
  coalesce(k.KeywordIndex, 0), coalesce(k.PageIndex, 0),
  array_to_string(ARRAY(SELECT h.EntryNumber FROM HandledEntries h
    WHERE h.KeywordIndex = k.KeywordIndex AND h.PageIndex = k.PageIndex), ','),
  CASE WHEN $3::boolean THEN (SELECT count(*) FROM Unfinished) ELSE 0 END
FROM (SELECT 1) AS One LEFT JOIN Claimed k ON true
)sql";

// $1 keyword, $2 page, $3 worker, $4 lease: the lease renewed while it holds.
constexpr const char* kRenewLease = R"sql(
UPDATE PageClaims SET Backend = pg_backend_pid(),
  ClaimExpires = clock_timestamp() + make_interval(secs => $4::integer)
WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
  AND ClaimExpires > clock_timestamp()
)sql";

// $1 to $4 as kRenewLease, $5 the shop, $6 the entry. Renews the lease and,
// while it holds, claims the shop unless an entry that was handled keeps it or
// a live worker is about to fetch it; a claim whose worker's lease ran out has
// lapsed, and this entry's own claim, asked again, holds. Gives whether the
// lease held and whether the shop is this entry's.
constexpr const char* kTakeShop = R"sql(
WITH Lease AS (
  UPDATE PageClaims SET Backend = pg_backend_pid(),
    ClaimExpires = clock_timestamp() + make_interval(secs => $4::integer)
  WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
    AND ClaimExpires > clock_timestamp()
  RETURNING 1),
Taken AS (
  INSERT INTO ShopClaims AS s (ShopUrl, KeywordIndex, PageIndex, EntryNumber, Worker)
  SELECT $5, $1::integer, $2::integer, $6::integer, $3 WHERE EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT (ShopUrl) DO UPDATE SET KeywordIndex = excluded.KeywordIndex,
    PageIndex = excluded.PageIndex, EntryNumber = excluded.EntryNumber, Worker = excluded.Worker
  WHERE NOT pg_temp.InHarvest(s.KeywordIndex, s.PageIndex)
     OR (s.KeywordIndex, s.PageIndex, s.EntryNumber, s.Worker)
        = (excluded.KeywordIndex, excluded.PageIndex, excluded.EntryNumber, excluded.Worker)
     OR (NOT EXISTS (SELECT 1 FROM HandledEntries h WHERE h.KeywordIndex = s.KeywordIndex
           AND h.PageIndex = s.PageIndex AND h.EntryNumber = s.EntryNumber)
         AND NOT EXISTS (SELECT 1 FROM PageClaims c WHERE c.KeywordIndex = s.KeywordIndex
           AND c.PageIndex = s.PageIndex AND c.Worker = s.Worker
           AND pg_temp.ClaimHolds(c.ClaimExpires, c.Backend)))
  RETURNING 1)
SELECT EXISTS (SELECT 1 FROM Lease), EXISTS (SELECT 1 FROM Taken)
)sql";

// $1 to $4 as kRenewLease, $5 the entry, $6 its shop, $7 whether it is the
// page's last, $8 whether it gave a row, $9 to $15 the row. While the lease
// holds: renews it (the last entry ends it), keeps the entry and its row and
// finishes the page after its last entry. Gives whether the lease held and the
// stop mark. Asked again after its answer was lost, it keeps nothing twice,
// and the last entry, which ended the lease, finds the page finished.
constexpr const char* kKeepEntry = R"sql(
WITH Lease AS (
  UPDATE PageClaims c SET Backend = pg_backend_pid(), ClaimExpires =
    CASE WHEN $7::boolean THEN NULL ELSE clock_timestamp() + make_interval(secs => $4::integer) END
  WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
    AND (ClaimExpires > clock_timestamp()
         OR ($7::boolean AND ClaimExpires IS NULL AND EXISTS (SELECT 1 FROM HandledEntries h
           WHERE h.KeywordIndex = c.KeywordIndex AND h.PageIndex = c.PageIndex
             AND h.EntryNumber = $5::integer)))
  RETURNING 1),
Entry AS (
  INSERT INTO HandledEntries (KeywordIndex, PageIndex, EntryNumber, ShopUrl)
  SELECT $1::integer, $2::integer, $5::integer, $6 WHERE EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT DO NOTHING),
Kept AS (
  INSERT INTO Rows (KeywordIndex, PageIndex, EntryNumber, ShopTitle, WangwangId, Address, Sales,
    Contact, MainBusiness, ShopUrl)
  SELECT $1::integer, $2::integer, $5::integer, $9, $10, $11, $12, $13, $14, $15
  WHERE $8::boolean AND EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT DO NOTHING),
Finished AS (
  INSERT INTO FinishedPages (KeywordIndex, PageIndex)
  SELECT $1::integer, $2::integer WHERE $7::boolean AND EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT DO NOTHING)
SELECT EXISTS (SELECT 1 FROM Lease), (SELECT Failed FROM HarvestState)
)sql";

// $1 to $3 as kRenewLease: a page whose entries were all kept before is
// finished, while its lease holds.
constexpr const char* kFinishPage = R"sql(
WITH Lease AS (
  UPDATE PageClaims SET ClaimExpires = NULL
  WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
    AND ClaimExpires > clock_timestamp()
  RETURNING 1)
INSERT INTO FinishedPages (KeywordIndex, PageIndex)
SELECT $1::integer, $2::integer WHERE EXISTS (SELECT 1 FROM Lease) ON CONFLICT DO NOTHING
)sql";

// $1 the worker. One that starts while no other works on the harvest starts a
// new run of it: a failed page and pages that held no entries are asked for
// again. One that joins workers at work leaves their marks alone.
constexpr const char* kJoin = R"sql(
WITH Alone AS (
  SELECT NOT EXISTS (SELECT 1 FROM PageClaims c
    WHERE c.Worker <> $1 AND pg_temp.ClaimHolds(c.ClaimExpires, c.Backend)
      AND pg_temp.InHarvest(c.KeywordIndex, c.PageIndex)) AS Yes),
Cleared AS (
  UPDATE PageClaims SET Failed = false, HeldNoEntries = false
  WHERE (Failed OR HeldNoEntries) AND (SELECT Yes FROM Alone)),
Restarted AS (
  UPDATE HarvestState SET Failed = false WHERE (SELECT Yes FROM Alone))
SELECT 1
)sql";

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
        connection_->ExecuteScript(kClaimRules);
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
    connection_->ExecuteScript(kClaimRules);
  });
}

PostgresJournal::~PostgresJournal() {
  Release();
}

// A database without tables is a journal that holds no harvest yet; one with
// tables of its own is not for us.
void PostgresJournal::Identify() {
  const PostgresResult version = connection_->Execute(
      "SELECT count(*) FILTER (WHERE tablename = 'schemaversion') > 0, count(*) "
      "FROM pg_tables WHERE schemaname = current_schema()");
  if (!version.Boolean(0, 0, "pg_tables")) {
    if (version.Integer(0, 1, "pg_tables") != 0)
      throw JournalRefusal(
          FromUtf8("The database '" + Name() + "' holds other tables than a harvest journal."));
    return;
  }
  const std::string kept =
      connection_->Execute("SELECT coalesce(max(Version), 0) FROM SchemaVersion")
          .Value(0, 0, "SchemaVersion");
  if (kept != Number(kSchemaVersion))
    throw JournalOfOtherVersion(Name(), kept, kSchemaVersion);
  Load();
}

void PostgresJournal::Load() {
  HarvestSettings settings;
  const PostgresResult read = connection_->Execute("SELECT Name, Value FROM Settings");
  for (int row = 0; row < read.Rows(); ++row)
    TakeNamedValue(settings, FromUtf8(read.Value(row, 0, "Settings")),
                   FromUtf8(read.Value(row, 1, "Settings")));
  if (settings.PageCount < 1)
    throw DamagedJournal(Name(), "it holds no page count");
  SetHarvestSize(settings);
  settings_ = settings;
}

void PostgresJournal::SetHarvestSize(const HarvestSettings& settings) {
  connection_->Configure(
      {{"velkor.keyword_count",
        Number(static_cast<int>(SplitKeywordList(settings.KeywordListText).size()))},
       {"velkor.page_count", Number(settings.PageCount)}});
}

void PostgresJournal::Begin(const HarvestSettings& settings) {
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
    connection_->Execute("INSERT INTO SchemaVersion (Version) VALUES ($1)",
                         {Number(kSchemaVersion)});
    for (const auto& [name, value] : NamedValues(settings))
      connection_->Execute("INSERT INTO Settings (Name, Value) VALUES ($1, $2)",
                           {ToUtf8(name), ToUtf8(value)});
    const int keywords = static_cast<int>(SplitKeywordList(settings.KeywordListText).size());
    connection_->Execute(
        "INSERT INTO PageClaims (KeywordIndex, PageIndex) "
        "SELECT k, p FROM generate_series(0, $1::integer - 1) k, generate_series(0, $2::integer - "
        "1) p",
        {Number(keywords), Number(settings.PageCount)});
    SetHarvestSize(settings);
    transaction.Commit();
    settings_ = settings;
  });
}

bool PostgresJournal::Finished() const {
  if (!settings_)
    return false;
  return Guarded([&] {
    return Retried(
               "SELECT NOT EXISTS (SELECT 1 FROM PageClaims c "
               "  WHERE pg_temp.InHarvest(c.KeywordIndex, c.PageIndex) "
               "  AND NOT EXISTS (SELECT 1 FROM FinishedPages f "
               "    WHERE f.KeywordIndex = c.KeywordIndex AND f.PageIndex = c.PageIndex))")
        .Boolean(0, 0, "PageClaims");
  });
}

std::vector<ShopRecord> PostgresJournal::Rows() {
  std::vector<ShopRecord> rows;
  if (!settings_)
    return rows;
  Guarded([&] {
    const PostgresResult read = Retried(
        "SELECT ShopTitle, WangwangId, Address, Sales, Contact, MainBusiness, ShopUrl "
        "FROM Rows r WHERE pg_temp.InHarvest(r.KeywordIndex, r.PageIndex) "
        "ORDER BY KeywordIndex, PageIndex, EntryNumber");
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
  const auto asked = std::chrono::steady_clock::now();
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
  if (std::chrono::steady_clock::now() - renewed_ <= lease_)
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
    const auto asked = std::chrono::steady_clock::now();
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
  Guarded([&] {
    Retried(
        "UPDATE PageClaims SET HeldNoEntries = true, Worker = NULL, ClaimExpires = NULL "
        "WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3",
        ClaimOf(page));
  });
  held_.reset();
}

// The entry's claim on its shop goes: a shop counts as taken only once an
// entry that fetched it is kept, here or by another worker.
void PostgresJournal::LeaveEntry(const HandledEntry& entry) {
  const PagePlace& page = entry.Place.Page;
  if (held_ != page || !settings_ || !settings_->Unique || entry.ShopUrl.empty())
    return;
  Guarded([&] {
    Retried(
        "DELETE FROM ShopClaims WHERE ShopUrl = $1 AND KeywordIndex = $2 AND PageIndex = $3 "
        "  AND EntryNumber = $4 AND Worker = $5",
        {ToUtf8(entry.ShopUrl), Number(page.KeywordIndex), Number(page.PageIndex),
         Number(entry.Place.EntryNumber), worker_});
  });
}

// False when the lease has run out, and the page is no longer this worker's.
bool PostgresJournal::RenewLease(Asked asked) {
  const auto sent = std::chrono::steady_clock::now();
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
  const auto asked = std::chrono::steady_clock::now();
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
  if (!held_ || std::chrono::steady_clock::now() - renewed_ < lease_ / 5)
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
    connection_->Execute(
        "WITH Failing AS (UPDATE PageClaims SET Failed = true, Worker = NULL, ClaimExpires = NULL "
        "  WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3 RETURNING 1) "
        "UPDATE HarvestState SET Failed = true WHERE EXISTS (SELECT 1 FROM Failing)",
        ClaimOf(*held_));
    held_.reset();
  } catch (const DatabaseFailure&) {
    // Unreachable now; the page's lease runs out and another worker retries it.
  }
}

void PostgresJournal::Release() noexcept {
  if (!held_)
    return;
  try {
    connection_->Execute(
        "UPDATE PageClaims SET Worker = NULL, ClaimExpires = NULL "
        "WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3",
        ClaimOf(*held_));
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
