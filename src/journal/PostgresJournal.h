#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "journal/Journal.h"
#include "postgres/PostgresConnection.h"

namespace velkor {

// A harvest that several workers share, in a PostgreSQL database: one
// database, one harvest. The tables are the SQLite journal's, so that psql
// reads them alike, and two more for the workers to agree on who does what:
//
//   SchemaVersion(Version)                 one row
//   Settings(Name, Value)                  as in the SQLite journal
//   HandledEntries(KeywordIndex, PageIndex, EntryNumber, ShopUrl)
//   Rows(KeywordIndex, PageIndex, EntryNumber, RowNumber, ShopTitle, ...)
//                                          RowNumber is NULL: rows are
//                                          numbered in harvest order when
//                                          the output is written
//   FinishedPages(KeywordIndex, PageIndex)
//   PageClaims(KeywordIndex, PageIndex, Worker, ClaimExpires, Failed, HeldNoEntries)
//                                          one row per results page
//   ShopClaims(ShopUrl, KeywordIndex, PageIndex, EntryNumber, Worker)
//                                          with --unique: who fetches a shop
//
// A worker claims a results page before it requests it, in harvest order,
// with a lease that runs out lease after its last renewal; the claim row is
// taken with SELECT ... FOR UPDATE SKIP LOCKED, so that workers never wait on
// each other's claims. Each handled entry is one transaction, kept only while
// its worker's lease holds; the lease is renewed with it. A worker that dies
// loses its entry in flight, and once its lease has run out another worker
// takes the page over, skipping the entries kept. Times are the database
// server's, so that the workers' clocks need not agree.
class PostgresJournal : public Journal {
 public:
  static constexpr int kSchemaVersion = 1;

  // Connects to the database that uri names, telling warn what the user
  // should know about the connection. Throws a JournalRefusal for a database
  // that holds something else or a journal of another version, a
  // JournalFailure when the database cannot be reached or read.
  PostgresJournal(std::string_view uri, std::chrono::seconds lease,
                  const ConnectionWarning& warn = {});
  ~PostgresJournal() override;

  std::string Name() const override { return connection_->ShownUri(); }
  std::optional<HarvestSettings> Settings() const override { return settings_; }
  // Safe when several workers begin at once: the first makes the harvest, and
  // the others join it, refused as another harvest if their settings differ.
  void Begin(const HarvestSettings& settings) override;
  bool Finished() const override;
  std::vector<ShopRecord> Rows() override;

  bool TakesPage(const PagePlace& page) override;
  bool HandledBefore(const PagePlace& page, int entryNumber) override;
  bool TakesShop(const std::u16string& shopUrl) override;

  void PageBegun(const PagePlace& page, const std::u16string& url) override;
  void PageCut(const PagePlace& page, int entryCount) override;
  void EntryHandled(const HandledEntry& entry) override;
  void PageFinished(const PagePlace& page) override;
  void EntryLeft(const HandledEntry& entry) override;
  void PageHeldBack(const PagePlace& page) override;

  Outlook Look() override;
  // Renews the lease of the page in hand once a fifth of it has passed.
  void KeepAlive() noexcept override;
  // A results page in flight is marked failed, which stops the shared harvest.
  void RunFailed() noexcept override;
  // Lets go of the page in hand, so that another worker need not wait for
  // its lease to run out. Never throws.
  void Release() noexcept;

 private:
  std::vector<std::optional<std::string>> ClaimOf(const PagePlace& page) const;
  std::string LeaseSeconds() const;
  std::u16string StoppedMessage() const;
  void Identify();
  void Load();
  void SetHarvestSize(const HarvestSettings& settings);
  void Join();
  bool RenewLease();
  void MarkFinished(const PagePlace& page);
  void HoldForNextRun(const PagePlace& page);
  template <class Work>
  auto Guarded(Work work) const;

  std::unique_ptr<PostgresConnection> connection_;
  std::string worker_;
  std::chrono::seconds lease_;
  std::optional<HarvestSettings> settings_;
  std::optional<PagePlace> held_;  // the page this worker holds
  bool cut_ = false;               // whether the page in hand was fetched
  int entriesToHandle_ = 0;
  int entryInHand_ = 0;
  bool entryLeft_ = false;  // on the page in hand
  bool joined_ = false;     // the failures and empty pages of earlier runs cleared
  bool stopped_ = false;
  std::set<int> handledOnPage_;
  std::chrono::steady_clock::time_point renewed_;
};

}  // namespace velkor
