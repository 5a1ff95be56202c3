#include "journal/SqliteJournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "harvest/KeywordList.h"
#include "harvest/SearchUrl.h"
#include "journal/JournalFailure.h"
#include "platform/AsciiText.h"
#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

// "Vlkj": tells a Velkor journal from any other SQLite database.
constexpr int kApplicationId = 0x566c6b6a;

constexpr char kSchema[] = R"sql(
CREATE TABLE Settings (
  Name TEXT PRIMARY KEY,
  Value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE HandledEntries (
  KeywordIndex INTEGER NOT NULL,
  PageIndex INTEGER NOT NULL,
  EntryNumber INTEGER NOT NULL,
  ShopUrl TEXT NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
) WITHOUT ROWID;
CREATE TABLE Rows (
  KeywordIndex INTEGER NOT NULL,
  PageIndex INTEGER NOT NULL,
  EntryNumber INTEGER NOT NULL,
  RowNumber TEXT NOT NULL,
  ShopTitle TEXT NOT NULL,
  WangwangId TEXT NOT NULL,
  Address TEXT NOT NULL,
  Sales TEXT NOT NULL,
  Contact TEXT NOT NULL,
  MainBusiness TEXT NOT NULL,
  ShopUrl TEXT NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
) WITHOUT ROWID;
CREATE TABLE FinishedPages (
  KeywordIndex INTEGER NOT NULL,
  PageIndex INTEGER NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex)
) WITHOUT ROWID;
CREATE TABLE RunState (
  NextRowIndex INTEGER NOT NULL
);
INSERT INTO RunState (NextRowIndex) VALUES (1);
)sql";

}  // namespace

SqliteJournal::SqliteJournal(const std::filesystem::path& path) : name_(Utf8Of(path)) {
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  db_ = std::make_unique<SqliteDatabase>(
      path, !exists,
      "Cannot " + std::string(exists ? "open" : "create") + " journal '" + name_ + "'. ");
  const bool holdsHarvest = exists && Identify();
  // WAL and a full sync: a committed entry survives a kill and a power cut.
  db_->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  if (holdsHarvest) {
    Load();
    PrepareWrites();
  }
  db_->SetWhat("Cannot write journal '" + name_ + "'. ");
  // One that cannot keep the next entry is told before any request, not after
  // a page's work; a finished one is only read.
  if (holdsHarvest && !Finished())
    db_->CheckWritable();
}

// Tells a journal from any other file before anything is written to it. An
// empty database is a journal that holds no harvest yet: a run that stopped
// between making the file and keeping its settings leaves one.
bool SqliteJournal::Identify() {
  const std::u16string refused = FromUtf8("The file '" + name_ + "' is not a harvest journal.");
  std::int64_t application = 0;
  std::int64_t version = 0;
  try {
    application = db_->Integer("PRAGMA application_id");
    version = db_->Integer("PRAGMA user_version");
  } catch (const JournalFailure&) {
    if (db_->LastError() == SQLITE_NOTADB)
      throw JournalRefusal(refused);
    throw;
  }
  if (application == 0 && version == 0 && db_->Integer("SELECT count(*) FROM sqlite_schema") == 0)
    return false;
  if (application != kApplicationId)
    throw JournalRefusal(refused);
  if (version != kSchemaVersion)
    throw JournalOfOtherVersion(name_, std::to_string(version), kSchemaVersion);
  return true;
}

void SqliteJournal::Load() {
  HarvestSettings settings;
  SqliteStatement read = db_->Prepare("SELECT Name, Value FROM Settings");
  while (read.Next())
    TakeNamedValue(settings, read.TextAt(0), read.TextAt(1));
  // A journal edited by hand or damaged is refused, never taken for a harvest
  // of no pages or rows numbered from nothing.
  if (settings.PageCount < 1)
    throw DamagedJournal(name_, "it holds no page count");
  SqliteStatement state = db_->Prepare("SELECT NextRowIndex FROM RunState");
  const std::int64_t nextRowIndex = state.Next() ? state.IntegerAt(0) : 0;
  if (nextRowIndex < 1 || nextRowIndex > std::numeric_limits<int>::max())
    throw DamagedJournal(name_, "it holds no next row number");
  settings_ = settings;
  nextRowIndex_ = static_cast<int>(nextRowIndex);
  SqliteStatement pages = db_->Prepare("SELECT KeywordIndex, PageIndex FROM FinishedPages");
  while (pages.Next())
    finished_.insert({static_cast<int>(pages.IntegerAt(0)), static_cast<int>(pages.IntegerAt(1))});
  SqliteStatement entries =
      db_->Prepare("SELECT KeywordIndex, PageIndex, EntryNumber, ShopUrl FROM HandledEntries");
  while (entries.Next()) {
    handled_.insert({static_cast<int>(entries.IntegerAt(0)), static_cast<int>(entries.IntegerAt(1)),
                     static_cast<int>(entries.IntegerAt(2))});
    shops_.insert(entries.TextAt(3));
  }
}

void SqliteJournal::Begin(const HarvestSettings& settings) {
  SqliteTransaction transaction(*db_);
  db_->Execute(kSchema);
  SqliteStatement insert = db_->Prepare("INSERT INTO Settings (Name, Value) VALUES (?, ?)");
  for (const auto& [name, value] : NamedValues(settings))
    insert.Bind(1, name).Bind(2, value).Run();
  db_->Execute(("PRAGMA application_id=" + std::to_string(kApplicationId) +
                "; PRAGMA user_version=" + std::to_string(kSchemaVersion))
                   .c_str());
  transaction.Commit();
  settings_ = settings;
  PrepareWrites();
}

void SqliteJournal::PrepareWrites() {
  insertEntry_.emplace(
      db_->Prepare("INSERT INTO HandledEntries (KeywordIndex, PageIndex, EntryNumber, ShopUrl) "
                   "VALUES (?, ?, ?, ?)"));
  insertRow_.emplace(db_->Prepare(
      "INSERT INTO Rows (KeywordIndex, PageIndex, EntryNumber, RowNumber, ShopTitle, WangwangId, "
      "Address, Sales, Contact, MainBusiness, ShopUrl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  updateState_.emplace(db_->Prepare("UPDATE RunState SET NextRowIndex = ?"));
  insertFinished_.emplace(
      db_->Prepare("INSERT OR IGNORE INTO FinishedPages (KeywordIndex, PageIndex) VALUES (?, ?)"));
}

bool SqliteJournal::Finished() const {
  if (!settings_)
    return false;
  const int keywords = static_cast<int>(SplitKeywordList(settings_->KeywordListText).size());
  return static_cast<long>(finished_.size()) == static_cast<long>(keywords) * settings_->PageCount;
}

std::vector<ShopRecord> SqliteJournal::Rows() {
  std::vector<ShopRecord> rows;
  if (!settings_)
    return rows;
  db_->SetWhat("Cannot read journal '" + name_ + "'. ");
  SqliteStatement read = db_->Prepare(
      "SELECT RowNumber, ShopTitle, WangwangId, Address, Sales, Contact, MainBusiness, ShopUrl "
      "FROM Rows ORDER BY KeywordIndex, PageIndex, EntryNumber");
  while (read.Next()) {
    rows.push_back({read.TextAt(0), read.TextAt(1), read.TextAt(2), read.TextAt(3), read.TextAt(4),
                    read.TextAt(5), read.TextAt(6), read.TextAt(7)});
  }
  db_->SetWhat("Cannot write journal '" + name_ + "'. ");
  return rows;
}

bool SqliteJournal::HandledBefore(const PagePlace& page, int entryNumber) {
  return handled_.contains({page.KeywordIndex, page.PageIndex, entryNumber});
}

bool SqliteJournal::TakesShop(const std::u16string& shopUrl) {
  if (!settings_ || !settings_->Unique)
    return true;
  return shops_.insert(shopUrl).second;
}

void SqliteJournal::PageCut(const PagePlace&, int entryCount) {
  entriesToHandle_ = std::min(entryCount, kShopsPerPage);
}

void SqliteJournal::EntryHandled(const HandledEntry& entry) {
  const auto bindPlace = [&entry](SqliteStatement& statement) -> SqliteStatement& {
    return statement.Bind(1, entry.Page.KeywordIndex)
        .Bind(2, entry.Page.PageIndex)
        .Bind(3, entry.EntryNumber);
  };
  const int nextRowIndex = entry.Row ? nextRowIndex_ + 1 : nextRowIndex_;
  SqliteTransaction transaction(*db_);
  bindPlace(*insertEntry_).Bind(4, entry.ShopUrl).Run();
  if (entry.Row) {
    const ShopRecord& row = *entry.Row;
    bindPlace(*insertRow_)
        .Bind(4, row.RowNumber)
        .Bind(5, row.ShopTitle)
        .Bind(6, row.WangwangId)
        .Bind(7, row.Address)
        .Bind(8, row.Sales)
        .Bind(9, row.Contact)
        .Bind(10, row.MainBusiness)
        .Bind(11, row.ShopUrl)
        .Run();
    updateState_->Bind(1, nextRowIndex).Run();
  }
  const bool lastOfPage = entry.EntryNumber >= entriesToHandle_;
  if (lastOfPage)
    insertFinished_->Bind(1, entry.Page.KeywordIndex).Bind(2, entry.Page.PageIndex).Run();
  transaction.Commit();
  nextRowIndex_ = nextRowIndex;
  handled_.insert({entry.Page.KeywordIndex, entry.Page.PageIndex, entry.EntryNumber});
  if (!entry.ShopUrl.empty())
    shops_.insert(entry.ShopUrl);
  if (lastOfPage)
    finished_.insert(entry.Page);
}

// A page whose entries were all kept before, by a run that ended before it
// marked the page, is marked here. A page without entries is not finished:
// the next run asks for it again, after a sign-in say.
void SqliteJournal::PageFinished(const PagePlace& page) {
  if (entriesToHandle_ == 0 || finished_.contains(page))
    return;
  insertFinished_->Bind(1, page.KeywordIndex).Bind(2, page.PageIndex).Run();
  finished_.insert(page);
}

}  // namespace velkor
