#pragma once

#include <optional>
#include <string>

struct pg_result;

namespace velkor {

// The rows of one statement, as text; owns libpq's result.
class PostgresResult {
 public:
  explicit PostgresResult(pg_result* result) : result_(result) {}
  ~PostgresResult();
  PostgresResult(PostgresResult&& other) noexcept;
  PostgresResult& operator=(PostgresResult&&) = delete;
  PostgresResult(const PostgresResult&) = delete;
  PostgresResult& operator=(const PostgresResult&) = delete;

  int Rows() const;
  // The value in row, column; nullopt for NULL.
  std::optional<std::string> Value(int row, int column) const;
  // The boolean in row, column; a DatabaseFailure for NULL or anything else.
  bool Boolean(int row, int column) const;
  // The whole number in row, column; a DatabaseFailure for NULL or anything else.
  long long Integer(int row, int column) const;
  // How many rows an INSERT, UPDATE or DELETE touched.
  long long AffectedRows() const;

 private:
  pg_result* result_;
};

}  // namespace velkor
