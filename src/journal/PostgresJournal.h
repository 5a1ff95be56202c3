#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "journal/Journal.h"
#include "postgres/PostgresConnection.h"

namespace velkor {

// A harvest that several workers share, in a PostgreSQL database: one
// database, one harvest. The tables are the SQLite journal's, so that psql
// reads them alike, and more for the workers to agree on who does what: all
// of them in sql/postgres-schema.sql, the session's functions in
// sql/postgres-session.sql and every statement in sql/postgres-statements.sql.
//
// A worker claims the next free results page in harvest order with one
// statement, with a lease that runs out lease after its last renewal; the claim
// row is taken with FOR UPDATE SKIP LOCKED, so that workers never wait on each
// other's claims. A claim holds while its lease runs and its worker's
// connection lives (pg_temp.ClaimHolds). Every statement after the harvest is
// made stands alone and holds no lock past itself, so that a worker frozen or
// cut off at any moment holds nothing but its lease: each handled entry is one
// statement, kept only while its worker's lease holds, which it renews; with
// one row per shop, the shop's claim before its fetch is one more. A worker
// that dies loses its entry in flight, and once its lease has run out another
// worker takes the page over, skipping the entries kept. Times are the
// database server's, so that the workers' clocks need not agree; the session's
// time-outs and the server's keepalives end a lost worker's session within
// its lease.
class PostgresJournal : public Journal {
 public:
  // Connects to the database that uri names, telling warn what the user
  // should know about the connection. Throws a JournalRefusal for a database
  // that holds something else or a journal of another version, a
  // JournalFailure when the database cannot be reached or read.
  PostgresJournal(std::string_view uri, std::chrono::seconds lease,
                  const ConnectionWarning& warn = {});
  ~PostgresJournal() override;

  std::string Name() const override { return connection_->ShownUri(); }
  std::optional<SearchSettings> Settings() const override { return settings_; }
  // Safe when several workers begin at once: the first makes the harvest, and
  // the others join it, refused as another harvest if their settings differ.
  void Begin(const SearchSettings& settings) override;
  bool Finished() const override;
  std::vector<ShopRecord> Rows() override;

  std::optional<PagePlace> NextPage() override;
  void PageFetched(const PagePlace& page) override;
  bool HandledBefore(const EntryPlace& entry) override;
  bool TakesShop(const EntryPlace& entry, const std::u16string& shopUrl) override;
  void RecordEntry(const HandledEntry& entry, bool finishesPage) override;
  void LeaveEntry(const HandledEntry& entry) override;
  void FinishPage(const PagePlace& page) override;
  // Nobody asks for it again in this run: the next run does.
  void HoldBackPage(const PagePlace& page) override;

  // Claims a free page when there is one, which the next NextPage gives.
  Outlook Look() override;
  // Renews the lease of the page in hand once a fifth of it has passed.
  void KeepAlive() noexcept override;
  // A results page in flight is marked failed, which stops the shared harvest.
  void RunFailed() noexcept override;
  // Lets go of the page in hand, so that another worker need not wait for
  // its lease to run out. Never throws.
  void Release() noexcept;

  // The session's limits for a lease: a statement, an idle transaction and the
  // server's keepalives on a silent connection all end well within it.
  static std::vector<std::pair<std::string, std::string>> SessionLimits(std::chrono::seconds lease);

  // For tests of the lease, in place of waiting: moves this worker's clocks
  // on by that much, its own and its session's "now" in the database
  // (pg_temp.JournalNow).
  void MoveClockForTests(std::chrono::milliseconds by);

 private:
  std::vector<std::optional<std::string>> ClaimOf(const PagePlace& page) const;
  std::string LeaseSeconds() const;
  std::u16string StoppedMessage() const;
  void Identify();
  void Load();
  void SetHarvestSize(const SearchSettings& settings);
  void Join();
  // Claims the next free page into held_; with Counted::Yes, gives the pages
  // not finished, claimed or not, before this claim.
  enum class Counted { No, Yes };
  long long ClaimNext(Counted counted);
  // Asked again after a lost connection (Retried), or once only.
  enum class Asked { Again, Once };
  bool RenewLease(Asked asked);
  // Before a shop is requested: a page whose lease may have run out by this
  // worker's clock is renewed first; false when it is lost.
  bool LeaseStillHeld();
  using Parameters = std::vector<std::optional<std::string>>;
  // A statement that a lost connection does not end at once: the connection
  // is made again and the statement asked again, at most twice.
  PostgresResult Retried(std::string_view sql, const Parameters& parameters = {}) const;
  template <class Work>
  auto Guarded(Work work) const;
  // The worker's own clock, which the lease is checked by before a shop is
  // requested.
  std::chrono::steady_clock::time_point Now() const;

  std::unique_ptr<PostgresConnection> connection_;
  std::string worker_;
  std::chrono::seconds lease_;
  std::optional<SearchSettings> settings_;
  std::optional<PagePlace> held_;  // the page this worker holds
  bool claimedAhead_ = false;      // by Look, for the next NextPage
  bool cut_ = false;               // whether the page in hand was fetched
  bool joined_ = false;            // the failures and empty pages of earlier runs cleared
  bool stopped_ = false;
  std::set<int> handledOnPage_;
  std::chrono::steady_clock::time_point renewed_;
  std::chrono::milliseconds clockMoved_{0};
};

}  // namespace velkor
