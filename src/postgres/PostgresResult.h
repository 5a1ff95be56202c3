#pragma once

#include <string>
#include <string_view>

struct pg_result;

namespace velkor {

// The rows of one statement, as text; owns libpq's result.
class PostgresResult {
 public:
  // database names the database in messages, its password hidden.
  PostgresResult(pg_result* result, std::string database)
      : result_(result), database_(std::move(database)) {}
  ~PostgresResult();
  PostgresResult(PostgresResult&& other) noexcept;
  PostgresResult& operator=(PostgresResult&&) = delete;
  PostgresResult(const PostgresResult&) = delete;
  PostgresResult& operator=(const PostgresResult&) = delete;

  int Rows() const;
  // The value in row, column. Anyone who may write to the database can set a
  // NULL or remove a row, so a NULL or a row or column that is not there is a
  // DatabaseFailure that names table, where the value was read from.
  std::string Value(int row, int column, std::string_view table) const;
  // How many rows an INSERT, UPDATE or DELETE touched.
  long long AffectedRows() const;

 private:
  pg_result* result_;
  std::string database_;
};

}  // namespace velkor
