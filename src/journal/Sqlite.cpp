/*
 * Wraps SQLite's C interface in a connection, a transaction and a prepared statement that free
 * what they hold when destroyed. Statements are prepared by the connection, bound, then stepped by
 * Next; a checked call that fails ends in the connection's Fail, which throws a JournalFailure.
 * Transactions and statements keep a reference to their connection, so it must outlive them.
 */
#include "journal/Sqlite.h"

#include <sqlite3.h>

#include <utility>

#include "journal/JournalFailure.h"
#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

// A reader such as the sqlite3 shell may hold the database for a moment.
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& path, bool create, std::string what)
    : what_(std::move(what)) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  const int result = sqlite3_open_v2(Utf8Of(path).c_str(), &db_, flags, nullptr);
  if (result != SQLITE_OK) {
    // A handle is made even when opening fails; no destructor frees it here.
    const std::string reason = Reason();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    Fail(reason);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteDatabase::~SqliteDatabase() {
  sqlite3_close_v2(db_);
}

void SqliteDatabase::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail();
}

std::int64_t SqliteDatabase::Integer(const char* sql) {
  SqliteStatement statement = Prepare(sql);
  if (!statement.Next())
    Fail();
  // Read before the next step, which ends the row's values; stepping on to the end also raises an
  // error that comes late.
  const std::int64_t value = statement.IntegerAt(0);
  while (statement.Next()) {
  }
  return value;
}

// Compiles only the first statement in sql: no tail pointer is passed, so text after it is
// ignored.
SqliteStatement SqliteDatabase::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
    Fail();
  return SqliteStatement(*this, statement);
}

int SqliteDatabase::LastError() const {
  // Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ, 266, gives 10,
  // SQLITE_IOERR.
  return db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_CANTOPEN;
}

std::string SqliteDatabase::Reason() const {
  return db_ ? sqlite3_errmsg(db_) : "out of memory";
}

void SqliteDatabase::Fail() const {
  Fail(Reason());
}

void SqliteDatabase::Fail(const std::string& reason) const {
  throw JournalFailure(FromUtf8(what_ + reason));
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  // Takes the write lock now, so that a busy database fails here and not at a later write. If this
  // throws, the destructor does not run and nothing is rolled back.
  database_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  if (open_)
    database_.Rollback();
}

void SqliteTransaction::Commit() {
  database_.Execute("COMMIT");
  // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
  open_ = false;
}

void SqliteDatabase::Rollback() noexcept {
  // The result is dropped, because this runs in a destructor, which must not throw.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// A file that only opened for reading says so at its first write, and the
// write lock is refused without a log file beside the database.
void SqliteDatabase::CheckWritable() {
  if (sqlite3_db_readonly(db_, "main") == 1)
    Fail(sqlite3_errstr(SQLITE_READONLY));
  // Never committed, so its destructor gives the lock back at once.
  const SqliteTransaction trial(*this);
}

SqliteStatement::SqliteStatement(SqliteDatabase& database, sqlite3_stmt* statement)
    : database_(database), statement_(statement) {}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

// The source is left with null, which sqlite3_finalize ignores, so the statement is finalized
// once.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
    database_.Fail();
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::u16string_view text) {
  const std::string bytes = ToUtf8(text);
  // SQLITE_TRANSIENT makes SQLite copy the text, since bytes is gone when this returns.
  if (sqlite3_bind_text(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    database_.Fail();
  return *this;
}

void SqliteStatement::Run() {
  while (Next()) {
  }
}

// The reset at the end also clears the bindings, so a statement used again needs its parameters
// bound anew.
bool SqliteStatement::Next() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW)
    return true;
  if (result != SQLITE_DONE) {
    // Reset would lose the reason.
    const std::string reason = database_.Reason();
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    database_.Fail(reason);
  }
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  return false;
}

std::int64_t SqliteStatement::IntegerAt(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::u16string SqliteStatement::TextAt(int column) const {
  // The text is asked for before its length, since this call may convert the value to UTF-8. An
  // SQL NULL gives a null pointer, read as empty text.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return bytes ? FromUtf8(std::string_view(
                     bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))))
               : std::u16string();
}

}  // namespace velkor
