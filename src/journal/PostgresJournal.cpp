#include "journal/PostgresJournal.h"

#include <algorithm>

#include "harvest/KeywordList.h"
#include "harvest/SearchUrl.h"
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

// Whether the claim on page c holds: its lease has not run out and its
// worker's connection is still open. A worker that dies with its machine up
// closes its connection, so its page is free at once; one whose machine or
// network is lost keeps it until the lease runs out.
const std::string kClaimHolds =
    "(c.ClaimExpires > clock_timestamp() AND c.Backend IN (SELECT pid FROM pg_stat_activity))";

// Asked before every page and after every entry: one row, however many pages.
constexpr const char* kAnyPageFailed = "SELECT Failed FROM HarvestState";

std::string Number(int value) {
  return std::to_string(value);
}

// This machine and process, and the server's process for the connection,
// which no other live connection shares.
std::string WorkerName(PostgresConnection& connection) {
  return MachineName() + ":" + std::to_string(ThisProcessId()) + "/" +
         *connection.Execute("SELECT pg_backend_pid()").Value(0, 0);
}

}  // namespace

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

PostgresJournal::PostgresJournal(std::string_view uri, std::chrono::seconds lease) : lease_(lease) {
  Guarded([&] {
    connection_ = std::make_unique<PostgresConnection>(uri);
    worker_ = WorkerName(*connection_);
    Identify();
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
  if (version.Value(0, 0) == "f") {
    if (version.Value(0, 1) != "0")
      throw JournalRefusal(
          FromUtf8("The database '" + Name() + "' holds other tables than a harvest journal."));
    return;
  }
  const std::string kept =
      connection_->Execute("SELECT max(Version) FROM SchemaVersion").Value(0, 0).value_or("0");
  if (kept != Number(kSchemaVersion))
    throw JournalOfOtherVersion(Name(), kept, kSchemaVersion);
  Load();
}

void PostgresJournal::Load() {
  HarvestSettings settings;
  const PostgresResult read = connection_->Execute("SELECT Name, Value FROM Settings");
  for (int row = 0; row < read.Rows(); ++row)
    TakeNamedValue(settings, FromUtf8(*read.Value(row, 0)), FromUtf8(*read.Value(row, 1)));
  if (settings.PageCount < 1)
    throw DamagedJournal(Name(), "it holds no page count");
  settings_ = settings;
}

void PostgresJournal::Begin(const HarvestSettings& settings) {
  Guarded([&] {
    PostgresTransaction transaction(*connection_);
    connection_->Execute(kCreationLock);
    if (connection_->Execute(kHoldsJournal).Value(0, 0) == "t") {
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
    transaction.Commit();
    settings_ = settings;
  });
}

bool PostgresJournal::Finished() const {
  if (!settings_)
    return false;
  return Guarded([&] {
    return connection_
               ->Execute(
                   "SELECT (SELECT count(*) FROM FinishedPages) = (SELECT count(*) FROM "
                   "PageClaims)")
               .Value(0, 0) == "t";
  });
}

std::vector<ShopRecord> PostgresJournal::Rows() {
  std::vector<ShopRecord> rows;
  if (!settings_)
    return rows;
  const PostgresResult read = Guarded([&] {
    return connection_->Execute(
        "SELECT ShopTitle, WangwangId, Address, Sales, Contact, MainBusiness, ShopUrl "
        "FROM Rows ORDER BY KeywordIndex, PageIndex, EntryNumber");
  });
  rows.reserve(static_cast<std::size_t>(read.Rows()));
  for (int row = 0; row < read.Rows(); ++row) {
    const auto text = [&](int column) { return FromUtf8(*read.Value(row, column)); };
    rows.push_back(
        {DecimalText(row + 1), text(0), text(1), text(2), text(3), text(4), text(5), text(6)});
  }
  return rows;
}

// A worker that starts while no other works on the harvest starts a new run of
// it: a failed page and pages that held no entries are asked for again. One
// that joins workers at work leaves their marks alone.
void PostgresJournal::Join() {
  PostgresTransaction transaction(*connection_);
  const bool alone = connection_
                         ->Execute(
                             "SELECT NOT EXISTS (SELECT 1 FROM PageClaims c "
                             "  WHERE c.Worker <> $1 AND " +
                                 kClaimHolds + ")",
                             {worker_})
                         .Value(0, 0) == "t";
  if (alone) {
    connection_->Execute(
        "UPDATE PageClaims SET Failed = false, HeldNoEntries = false "
        "WHERE Failed OR HeldNoEntries");
    connection_->Execute("UPDATE HarvestState SET Failed = false");
  }
  transaction.Commit();
  joined_ = true;
}

bool PostgresJournal::TakesPage(const PagePlace& page) {
  if (stopped_)
    return false;
  return Guarded([&] {
    if (!joined_)
      Join();
    PostgresTransaction transaction(*connection_);
    if (connection_->Execute(kAnyPageFailed).Value(0, 0) == "t")
      throw JournalFailure(StoppedMessage());
    const std::vector<std::optional<std::string>> place = ClaimOf(page);
    const PostgresResult claim = connection_->Execute(
        "SELECT c.Worker IS NULL OR c.Worker = $3 OR NOT " + kClaimHolds +
            ", "
            "  c.HeldNoEntries, "
            "  EXISTS (SELECT 1 FROM FinishedPages f "
            "          WHERE f.KeywordIndex = c.KeywordIndex AND f.PageIndex = c.PageIndex) "
            "FROM PageClaims c WHERE c.KeywordIndex = $1 AND c.PageIndex = $2 "
            "FOR UPDATE SKIP LOCKED",
        place);
    // No row: another worker is claiming it this moment.
    if (claim.Rows() == 0 || claim.Value(0, 0) != "t" || claim.Value(0, 1) == "t" ||
        claim.Value(0, 2) == "t")
      return false;
    connection_->Execute(
        "UPDATE PageClaims SET Worker = $3, Backend = pg_backend_pid(), "
        "  ClaimExpires = clock_timestamp() + make_interval(secs => $4::integer) "
        "WHERE KeywordIndex = $1 AND PageIndex = $2",
        {place[0], place[1], place[2], LeaseSeconds()});
    const PostgresResult handled = connection_->Execute(
        "SELECT EntryNumber FROM HandledEntries WHERE KeywordIndex = $1 AND PageIndex = $2",
        {place[0], place[1]});
    transaction.Commit();
    handledOnPage_.clear();
    for (int row = 0; row < handled.Rows(); ++row)
      handledOnPage_.insert(std::stoi(*handled.Value(row, 0)));
    held_ = page;
    renewed_ = std::chrono::steady_clock::now();
    return true;
  });
}

// A page this worker no longer holds (its lease ran out and another took it
// over) is left: every entry counts as handled, by the other worker.
bool PostgresJournal::HandledBefore(const PagePlace& page, int entryNumber) {
  entryInHand_ = entryNumber;
  return held_ != page || handledOnPage_.contains(entryNumber);
}

bool PostgresJournal::TakesShop(const std::u16string& shopUrl) {
  if (!settings_ || !settings_->Unique || !held_)
    return true;
  return Guarded([&] {
    PostgresTransaction transaction(*connection_);
    const std::vector<std::optional<std::string>> claim = {
        ToUtf8(shopUrl), Number(held_->KeywordIndex), Number(held_->PageIndex),
        Number(entryInHand_), worker_};
    if (connection_
            ->Execute(
                "INSERT INTO ShopClaims (ShopUrl, KeywordIndex, PageIndex, EntryNumber, Worker) "
                "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (ShopUrl) DO NOTHING",
                claim)
            .AffectedRows() == 0) {
      // Kept by an entry that was handled, or about to be fetched by a live
      // worker: not again. A claim whose worker's lease ran out has lapsed.
      const PostgresResult held = connection_->Execute(
          "SELECT EXISTS (SELECT 1 FROM HandledEntries h WHERE h.KeywordIndex = s.KeywordIndex "
          "    AND h.PageIndex = s.PageIndex AND h.EntryNumber = s.EntryNumber) "
          "  OR EXISTS (SELECT 1 FROM PageClaims c WHERE c.KeywordIndex = s.KeywordIndex "
          "    AND c.PageIndex = s.PageIndex AND c.Worker = s.Worker AND " +
              kClaimHolds +
              ") "
              "FROM ShopClaims s WHERE s.ShopUrl = $1 FOR UPDATE",
          {claim[0]});
      if (held.Value(0, 0) == "t")
        return false;
      connection_->Execute(
          "UPDATE ShopClaims SET KeywordIndex = $2, PageIndex = $3, EntryNumber = $4, Worker = $5 "
          "WHERE ShopUrl = $1",
          claim);
    }
    transaction.Commit();
    return true;
  });
}

void PostgresJournal::PageBegun(const PagePlace&, const std::u16string&) {
  cut_ = false;
}

// A page without entries is not finished, as in a journal of one worker, but
// nobody asks for it again in this run: the next run does.
void PostgresJournal::PageCut(const PagePlace& page, int entryCount) {
  cut_ = true;
  entriesToHandle_ = std::min(entryCount, kShopsPerPage);
  if (entryCount > 0 || held_ != page)
    return;
  Guarded([&] {
    connection_->Execute(
        "UPDATE PageClaims SET HeldNoEntries = true, Worker = NULL, ClaimExpires = NULL "
        "WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3",
        ClaimOf(page));
  });
  held_.reset();
}

// Renews the lease of the held page, in the transaction open; false when it
// has run out, and the page is no longer this worker's.
bool PostgresJournal::RenewLease() {
  std::vector<std::optional<std::string>> claim = ClaimOf(*held_);
  claim.push_back(LeaseSeconds());
  const bool holds =
      connection_
          ->Execute(
              "UPDATE PageClaims "
              "SET ClaimExpires = clock_timestamp() + make_interval(secs => $4::integer) "
              "WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3 "
              "  AND ClaimExpires > clock_timestamp()",
              claim)
          .AffectedRows() == 1;
  renewed_ = std::chrono::steady_clock::now();
  return holds;
}

void PostgresJournal::MarkFinished(const PagePlace& page) {
  const std::vector<std::optional<std::string>> place = {Number(page.KeywordIndex),
                                                         Number(page.PageIndex)};
  connection_->Execute(
      "INSERT INTO FinishedPages (KeywordIndex, PageIndex) VALUES ($1, $2) ON CONFLICT DO NOTHING",
      place);
  // The worker stays, for a reader to see who finished the page.
  connection_->Execute(
      "UPDATE PageClaims SET ClaimExpires = NULL WHERE KeywordIndex = $1 AND PageIndex = $2",
      place);
}

void PostgresJournal::EntryHandled(const HandledEntry& entry) {
  if (held_ != entry.Page)
    return;
  const bool failedElsewhere = Guarded([&] {
    PostgresTransaction transaction(*connection_);
    if (!RenewLease()) {
      held_.reset();
      return false;
    }
    const std::string k = Number(entry.Page.KeywordIndex);
    const std::string p = Number(entry.Page.PageIndex);
    const std::string e = Number(entry.EntryNumber);
    connection_->Execute(
        "INSERT INTO HandledEntries (KeywordIndex, PageIndex, EntryNumber, ShopUrl) "
        "VALUES ($1, $2, $3, $4)",
        {k, p, e, ToUtf8(entry.ShopUrl)});
    if (entry.Row) {
      const ShopRecord& row = *entry.Row;
      connection_->Execute(
          "INSERT INTO Rows (KeywordIndex, PageIndex, EntryNumber, ShopTitle, WangwangId, "
          "Address, Sales, Contact, MainBusiness, ShopUrl) "
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
          {k, p, e, ToUtf8(row.ShopTitle), ToUtf8(row.WangwangId), ToUtf8(row.Address),
           ToUtf8(row.Sales), ToUtf8(row.Contact), ToUtf8(row.MainBusiness), ToUtf8(row.ShopUrl)});
    }
    const bool lastOfPage = entry.EntryNumber >= entriesToHandle_;
    if (lastOfPage)
      MarkFinished(entry.Page);
    const bool failed = connection_->Execute(kAnyPageFailed).Value(0, 0) == "t";
    transaction.Commit();
    handledOnPage_.insert(entry.EntryNumber);
    if (lastOfPage)
      held_.reset();
    return failed;
  });
  if (failedElsewhere) {
    stopped_ = true;
    throw JournalFailure(StoppedMessage());
  }
}

// A page whose entries were all kept before, by a worker that ended before it
// marked the page, is marked here.
void PostgresJournal::PageFinished(const PagePlace& page) {
  if (held_ != page)
    return;
  Guarded([&] {
    PostgresTransaction transaction(*connection_);
    if (RenewLease())
      MarkFinished(page);
    transaction.Commit();
  });
  held_.reset();
}

void PostgresJournal::KeepAlive() noexcept {
  if (!held_ || std::chrono::steady_clock::now() - renewed_ < lease_ / 5)
    return;
  try {
    if (!RenewLease())
      held_.reset();
  } catch (const DatabaseFailure&) {
    // The next entry meets the same failure, where it ends the run.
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
    const PostgresResult look = connection_->Execute(
        "SELECT "
        "  count(*) FILTER (WHERE f.KeywordIndex IS NULL AND NOT c.HeldNoEntries "
        "    AND c.Worker <> $1 AND " +
            kClaimHolds +
            "), "
            "  count(*) FILTER (WHERE f.KeywordIndex IS NULL AND NOT c.HeldNoEntries "
            "    AND (c.Worker IS NULL OR NOT " +
            kClaimHolds +
            ")), "
            "  (SELECT Failed FROM HarvestState) "
            "FROM PageClaims c LEFT JOIN FinishedPages f USING (KeywordIndex, PageIndex)",
        {worker_});
    if (look.Value(0, 2) == "t")
      throw JournalFailure(StoppedMessage());
    const auto number = [&](int column) { return std::stoi(*look.Value(0, column)); };
    return Outlook{number(0), number(1)};
  });
}

}  // namespace velkor
