/*
 * Reads a libpq result and frees it exactly once, moves included.
 */
#include "postgres/PostgresResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace velkor {

PostgresResult::~PostgresResult() {
  PQclear(result_);
}

PostgresResult::PostgresResult(PostgresResult&& other) noexcept : result_(other.result_) {
  // Leaves the source null, which PQclear ignores.
  other.result_ = nullptr;
}

int PostgresResult::Rows() const {
  return PQntuples(result_);
}

std::optional<std::string> PostgresResult::Value(int row, int column) const {
  // PQgetvalue returns an empty string for NULL, so only this test tells the two apart.
  if (PQgetisnull(result_, row, column))
    return std::nullopt;
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

long long PostgresResult::AffectedRows() const {
  // PQcmdTuples gives an empty string for statements such as CREATE TABLE, which reads as 0.
  return std::atoll(PQcmdTuples(result_));
}

}  // namespace velkor
