#include "postgres/PostgresResult.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "platform/Utf.h"
#include "postgres/DatabaseFailure.h"

namespace velkor {

PostgresResult::~PostgresResult() {
  PQclear(result_);
}

PostgresResult::PostgresResult(PostgresResult&& other) noexcept
    : result_(other.result_), database_(std::move(other.database_)) {
  other.result_ = nullptr;
}

int PostgresResult::Rows() const {
  return PQntuples(result_);
}

std::string PostgresResult::Value(int row, int column, std::string_view table) const {
  if (row < 0 || row >= PQntuples(result_) || column < 0 || column >= PQnfields(result_) ||
      PQgetisnull(result_, row, column))
    throw DatabaseFailure(
        FromUtf8("The database \"" + database_ + "\" gave a NULL or no row from " +
                 std::string(table) + " where a value must be."),
        {}, false);
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

long long PostgresResult::AffectedRows() const {
  // PQcmdTuples gives an empty string for statements such as CREATE TABLE, which reads as 0.
  return std::atoll(PQcmdTuples(result_));
}

}  // namespace velkor
