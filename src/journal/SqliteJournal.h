#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "journal/Journal.h"
#include "journal/Sqlite.h"

namespace velkor {

// A journal in an SQLite 3 database file, for one machine. Each handled entry
// is one transaction in WAL mode with synchronous=FULL, so a kept entry
// survives a kill or a power cut. The schema, with what each table holds, is
// sql/sqlite-schema.sql, and every statement is in sql/sqlite-statements.sql.
//
// RowNumber is the number the run gave the row; Rows numbers the rows anew in
// harvest order, since a later run keeps rows behind those of an earlier one.
//
// The file is data: it must hold exactly that schema (and ANALYZE's tables),
// so that no view or trigger of a stranger's runs here. It is the user's own:
// a new one is made for its owner alone, and a file at its name or beside it
// (-wal, -shm, -journal) that another user owns or may write is refused. A
// finished journal is only read, and loads no handled entries.
class SqliteJournal : public Journal {
 public:
  // Opens the journal at path, creating an empty one when there is no file.
  // Throws a JournalRefusal for a file that is not a journal, of another
  // version or damaged, a JournalFailure when it cannot be created, read or
  // written.
  explicit SqliteJournal(const std::filesystem::path& path);

  std::string Name() const override { return name_; }
  std::optional<SearchSettings> Settings() const override { return settings_; }
  void Begin(const SearchSettings& settings) override;
  bool Finished() const override;
  std::vector<ShopRecord> Rows() override;
  void EachRow(const TakeShopRecord& take) override;

  int FirstRowIndex() override { return nextRowIndex_; }
  bool TakesPage(const PagePlace& page) override { return !finished_.contains(page); }
  bool HandledBefore(const EntryPlace& entry) override { return handled_.contains(entry); }
  bool TakesShop(const EntryPlace& entry, const std::u16string& shopUrl) override;
  void RecordEntry(const HandledEntry& entry, bool finishesPage) override;
  void LeaveEntry(const HandledEntry& entry) override;
  void FinishPage(const PagePlace& page) override;

 private:
  SqliteAccess ReadOnlyAccess(const std::filesystem::path& path) const;
  bool Open(SqliteAccess access);
  void RefuseForeignFiles() const;
  bool Identify();
  void Load();
  void LoadEntries();
  void PrepareWrites();

  std::string name_;
  std::unique_ptr<SqliteDatabase> db_;
  std::optional<SqliteStatement> insertEntry_;
  std::optional<SqliteStatement> insertRow_;
  std::optional<SqliteStatement> updateState_;
  std::optional<SqliteStatement> insertFinished_;
  std::optional<SearchSettings> settings_;
  int nextRowIndex_ = 1;
  std::set<PagePlace> finished_;
  std::set<EntryPlace> handled_;
  std::set<std::u16string> shops_;  // handled or taken, for Unique
};

}  // namespace velkor
