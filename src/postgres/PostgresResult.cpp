#include "postgres/PostgresResult.h"

#include <libpq-fe.h>

#include <charconv>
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

DatabaseFailure PostgresResult::NotA(const char* kind, std::string_view table) const {
  return DatabaseFailure(FromUtf8("The database \"" + database_ + "\" gave no " + kind + " from " +
                                  std::string(table) + " where one must be."),
                         {}, false);
}

bool PostgresResult::Boolean(int row, int column, std::string_view table) const {
  const std::string value = Value(row, column, table);
  if (value == "t")
    return true;
  if (value == "f")
    return false;
  throw NotA("boolean", table);
}

long long PostgresResult::Integer(int row, int column, std::string_view table) const {
  const std::string value = Value(row, column, table);
  long long number = 0;
  const char* end = value.data() + value.size();
  const auto [at, error] = std::from_chars(value.data(), end, number);
  if (error != std::errc() || at != end || value.empty())
    throw NotA("whole number", table);
  return number;
}

long long PostgresResult::AffectedRows() const {
  return std::atoll(PQcmdTuples(result_));
}

}  // namespace velkor
