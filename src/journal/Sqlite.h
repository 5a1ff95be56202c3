#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace velkor {

class SqliteStatement;

// How a database file that is there is opened; none is ever created here.
enum class SqliteAccess {
  ReadWrite,
  ReadOnly,
  // Read-only, taken to change by nobody while open: for a folder that cannot
  // be written, where no lock or shared-memory file can be made.
  Immutable,
};

// One connection to an SQLite database. Every failure is a JournalFailure whose
// message starts with the text given as what, the database's own words after it.
//
// The file is data, never code: the connection is defensive (no writes to the
// schema, no unsafe pragmas), trusts no function that the schema names, never
// follows a link, and takes no text or blob longer than kLongestValue.
class SqliteDatabase {
 public:
  // Just above the longest text the program writes: a keyword list from the
  // largest keyword file as UTF-8, and a shop's texts, which the largest body
  // bounds.
  static constexpr int kLongestValue = 128 << 20;

  // The path ":memory:" is a new database in memory.
  SqliteDatabase(const std::filesystem::path& path, SqliteAccess access, std::string what);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs statements that give no rows.
  void Execute(const char* sql);
  // The first column of the first row of a query that gives one integer.
  std::int64_t Integer(const char* sql);
  SqliteStatement Prepare(const char* sql);
  // Ends the open transaction without keeping it; never fails.
  void Rollback() noexcept;
  // Fails as a write would when the database cannot be written now (opened
  // read-only, or a folder that takes no write-ahead log); writes nothing.
  void CheckWritable();
  // What later failures' messages start with, once the database is put to
  // another use.
  void SetWhat(std::string what) { what_ = std::move(what); }

  // The last failure's code, to tell a file that is no database from others.
  int LastError() const;
  std::string Reason() const;
  [[noreturn]] void Fail() const;
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  sqlite3* db_ = nullptr;
  std::string what_;
};

// BEGIN IMMEDIATE until Commit; a transaction left without Commit is rolled back.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& database);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  void Commit();

 private:
  SqliteDatabase& database_;
  bool open_ = true;
};

// A prepared statement, reset after each use.
class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& database, sqlite3_stmt* statement);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& operator=(SqliteStatement&&) = delete;

  // Parameters count from 1; texts are stored as UTF-8.
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::u16string_view text);
  // Runs a statement that gives no rows, then resets it.
  void Run();
  // Steps to the next row; false (and reset) after the last.
  bool Next();
  // Columns count from 0.
  std::int64_t IntegerAt(int column) const;
  std::u16string TextAt(int column) const;

 private:
  SqliteDatabase& database_;
  sqlite3_stmt* statement_;
};

}  // namespace velkor
