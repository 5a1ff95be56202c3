#include "journal/SqliteJournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "harvest/KeywordList.h"
#include "journal/JournalFailure.h"
#include "journal/SqliteSql.h"
#include "platform/AsciiText.h"
#include "platform/PathText.h"
#include "platform/PrivateFile.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

// The schema and statements, from sql/sqlite-*.sql.
using namespace sqlite_sql;

// "Vlkj": tells a Velkor journal from any other SQLite database.
constexpr int kApplicationId = 0x566c6b6a;

// The tables that a user's ANALYZE adds, as SQLite makes them.
constexpr const char* kStatisticsTables[] = {
    "table|sqlite_stat1|sqlite_stat1|CREATE TABLE sqlite_stat1(tbl,idx,stat)",
    "table|sqlite_stat4|sqlite_stat4|CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)",
};

// Every table, index, view and trigger, as "type|name|table|sql", sorted.
std::vector<std::string> SchemaObjects(SqliteDatabase& db) {
  std::vector<std::string> objects;
  SqliteStatement read = db.Prepare(kSchemaObjects);
  while (read.Next())
    objects.push_back(ToUtf8(read.TextAt(0)));
  return objects;
}

// "type 'name'" of an object of SchemaObjects.
std::string ObjectName(std::string_view object) {
  const std::size_t type = object.find('|');
  const std::size_t end = object.find('|', type + 1);
  return std::string(object.substr(0, type)) + " '" +
         std::string(object.substr(type + 1, end - type - 1)) + "'";
}

// A journal holds exactly the schema of its version: a view or trigger there
// would run inside the program, on every read and write. Says the first
// object that differs.
std::optional<std::string> SchemaDifference(SqliteDatabase& db) {
  SqliteDatabase model(":memory:", SqliteAccess::ReadWrite, "Cannot make a journal's schema. ");
  model.Execute(kSchema);
  const std::vector<std::string> expected = SchemaObjects(model);
  const std::vector<std::string> held = SchemaObjects(db);
  for (const std::string& object : held) {
    if (std::ranges::binary_search(expected, object) ||
        std::ranges::find(kStatisticsTables, object) != std::end(kStatisticsTables))
      continue;
    const std::string name = ObjectName(object);
    const bool known = std::ranges::any_of(
        expected, [&name](const std::string& kept) { return ObjectName(kept) == name; });
    return known ? "its " + name + " is not a journal's" : "it holds its own " + name;
  }
  for (const std::string& object : expected) {
    if (!std::ranges::binary_search(held, object))
      return "it lacks the " + ObjectName(object);
  }
  return std::nullopt;
}

}  // namespace

SqliteJournal::SqliteJournal(const std::filesystem::path& path) : name_(Utf8Of(path)) {
  std::error_code error;
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
  if (!exists) {
    if (const std::error_code created = CreatePrivateFile(path))
      throw JournalFailure(u"Cannot create journal '" + FromUtf8(name_) + u"'. " +
                           SystemErrorText(created.value()));
  } else if (Open(ReadOnlyAccess(path)) && Finished()) {
    // A finished journal is only read, from a read-only medium too.
    return;
  }
  Open(SqliteAccess::ReadWrite);
  db_->SetWhat("Cannot write journal '" + name_ + "'. ");
  // One that cannot keep the next entry is told before any request, not after
  // a page's work.
  if (settings_)
    db_->CheckWritable();
}

// A folder that cannot be written holds no lock or shared-memory file, so its
// journal can only be read as unchanging; but then the changes that a log
// beside it holds would be silently left out.
SqliteAccess SqliteJournal::ReadOnlyAccess(const std::filesystem::path& path) const {
  if (FolderWritable(path.parent_path()))
    return SqliteAccess::ReadOnly;
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::filesystem::path log = PathFromUtf8(name_ + suffix);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(log, error);
    if (!error && size > 0)
      throw JournalFailure(FromUtf8("Cannot open journal '" + name_ +
                                    "'. Its folder cannot be written, and '" + Utf8Of(log) +
                                    "' beside it holds changes that only a writer can take in."));
  }
  return SqliteAccess::Immutable;
}

// Opens the file and reads the harvest it holds, unless an earlier opening
// read it; true when it holds one. A read-write connection keeps the log in
// WAL mode with a full sync: a committed entry survives a kill and a power
// cut.
bool SqliteJournal::Open(SqliteAccess access) {
  db_.reset();
  RefuseForeignFiles();
  db_ = std::make_unique<SqliteDatabase>(PathFromUtf8(name_), access,
                                         "Cannot open journal '" + name_ + "'. ");
  const bool holdsHarvest = Identify();
  if (access == SqliteAccess::ReadWrite)
    db_->Execute(kWriteAhead);
  if (holdsHarvest && !settings_)
    Load();
  if (holdsHarvest && access == SqliteAccess::ReadWrite) {
    LoadEntries();
    PrepareWrites();
  }
  return holdsHarvest;
}

// Another user who could write the journal or a file beside it could make it
// say anything; SQLite takes in its side files as they are.
void SqliteJournal::RefuseForeignFiles() const {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string file = name_ + suffix;
    if (const auto problem = ForeignFileProblem(PathFromUtf8(file)))
      throw JournalRefusal(FromUtf8("The journal '" + name_ + "' cannot be trusted: '" + file +
                                    "' is " + *problem + "."));
  }
}

// Tells a journal from any other file before anything is written to it. An
// empty database is a journal that holds no harvest yet: a run that stopped
// between making the file and keeping its settings leaves one.
bool SqliteJournal::Identify() {
  const std::u16string refused = FromUtf8("The file '" + name_ + "' is not a harvest journal.");
  std::int64_t application = 0;
  std::int64_t version = 0;
  try {
    application = db_->Integer(kReadApplicationId);
    version = db_->Integer(kReadUserVersion);
  } catch (const JournalFailure&) {
    if (db_->LastError() == SQLITE_NOTADB)
      throw JournalRefusal(refused);
    throw;
  }
  if (application == 0 && version == 0 && db_->Integer(kObjectCount) == 0)
    return false;
  if (application != kApplicationId)
    throw JournalRefusal(refused);
  if (version != kSchemaVersion)
    throw JournalOfOtherVersion(name_, std::to_string(version), kSchemaVersion);
  std::optional<std::string> difference;
  try {
    difference = SchemaDifference(*db_);
  } catch (const JournalFailure&) {
    if (db_->LastError() != SQLITE_CORRUPT)
      throw;
    difference = "its schema cannot be read";
  }
  if (difference)
    throw DamagedJournal(name_, *difference);
  return true;
}

void SqliteJournal::Load() {
  SearchSettings settings;
  SqliteStatement read = db_->Prepare(kReadSettings);
  while (read.Next())
    TakeNamedValue(settings, read.TextAt(0), read.TextAt(1));
  // A journal edited by hand or damaged is refused, never taken for a harvest
  // of no pages or rows numbered from nothing.
  if (settings.PageCount < 1)
    throw DamagedJournal(name_, "it holds no page count");
  SqliteStatement state = db_->Prepare(kReadRunState);
  const std::int64_t nextRowIndex = state.Next() ? state.IntegerAt(0) : 0;
  if (nextRowIndex < 1)
    throw DamagedJournal(name_, "it holds no next row number");
  // The row after it could not be numbered.
  if (nextRowIndex >= std::numeric_limits<int>::max())
    throw DamagedJournal(name_, "its next row number cannot grow");
  settings_ = settings;
  nextRowIndex_ = static_cast<int>(nextRowIndex);
  SqliteStatement pages = db_->Prepare(kReadFinishedPages);
  while (pages.Next())
    finished_.insert({static_cast<int>(pages.IntegerAt(0)), static_cast<int>(pages.IntegerAt(1))});
}

// What a run that goes on needs to skip, which one that only reads does not.
void SqliteJournal::LoadEntries() {
  SqliteStatement entries = db_->Prepare(kReadHandledEntries);
  while (entries.Next()) {
    handled_.insert(
        {{static_cast<int>(entries.IntegerAt(0)), static_cast<int>(entries.IntegerAt(1))},
         static_cast<int>(entries.IntegerAt(2))});
    shops_.insert(entries.TextAt(3));
  }
}

void SqliteJournal::Begin(const SearchSettings& settings) {
  SqliteTransaction transaction(*db_);
  db_->Execute(kSchema);
  SqliteStatement insert = db_->Prepare(kInsertSetting);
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
  insertEntry_.emplace(db_->Prepare(kInsertEntry));
  insertRow_.emplace(db_->Prepare(kInsertRow));
  updateState_.emplace(db_->Prepare(kUpdateRunState));
  insertFinished_.emplace(db_->Prepare(kInsertFinishedPage));
}

bool SqliteJournal::Finished() const {
  if (!settings_)
    return false;
  const int keywords = static_cast<int>(SplitKeywordList(settings_->KeywordListText).size());
  return static_cast<long>(finished_.size()) == static_cast<long>(keywords) * settings_->PageCount;
}

std::vector<ShopRecord> SqliteJournal::Rows() {
  std::vector<ShopRecord> rows;
  EachRow([&rows](const ShopRecord& row) { rows.push_back(row); });
  return rows;
}

void SqliteJournal::EachRow(const TakeShopRecord& take) {
  if (!settings_)
    return;
  db_->SetWhat("Cannot read journal '" + name_ + "'. ");
  SqliteStatement read = db_->Prepare(kReadRows);
  // Numbered here, not as kept: a later run keeps the rows of the pages and
  // entries that an earlier one left after rows that lie behind them.
  int rowNumber = 0;
  while (read.Next()) {
    take({DecimalText(++rowNumber), read.TextAt(0), read.TextAt(1), read.TextAt(2), read.TextAt(3),
          read.TextAt(4), read.TextAt(5), read.TextAt(6)});
  }
  db_->SetWhat("Cannot write journal '" + name_ + "'. ");
}

bool SqliteJournal::TakesShop(const EntryPlace&, const std::u16string& shopUrl) {
  if (!settings_ || !settings_->Unique)
    return true;
  return shops_.insert(shopUrl).second;
}

void SqliteJournal::RecordEntry(const HandledEntry& entry, bool finishesPage) {
  const PagePlace& page = entry.Place.Page;
  const auto bindPlace = [&entry, &page](SqliteStatement& statement) -> SqliteStatement& {
    return statement.Bind(1, page.KeywordIndex)
        .Bind(2, page.PageIndex)
        .Bind(3, entry.Place.EntryNumber);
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
  if (finishesPage)
    insertFinished_->Bind(1, page.KeywordIndex).Bind(2, page.PageIndex).Run();
  transaction.Commit();
  nextRowIndex_ = nextRowIndex;
  handled_.insert(entry.Place);
  if (!entry.ShopUrl.empty())
    shops_.insert(entry.ShopUrl);
  if (finishesPage)
    finished_.insert(page);
}

// The shop was taken for this entry; it counts as taken only once an entry
// that fetched it is kept.
void SqliteJournal::LeaveEntry(const HandledEntry& entry) {
  if (settings_ && settings_->Unique)
    shops_.erase(entry.ShopUrl);
}

// A page whose last entries were kept before, by a run that ended before it
// came to the page's end, is finished here.
void SqliteJournal::FinishPage(const PagePlace& page) {
  insertFinished_->Bind(1, page.KeywordIndex).Bind(2, page.PageIndex).Run();
  finished_.insert(page);
}

}  // namespace velkor
