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

PostgresResult::PostgresResult(PostgresResult&& other) noexcept : result_(other.result_) {
  other.result_ = nullptr;
}

int PostgresResult::Rows() const {
  return PQntuples(result_);
}

std::optional<std::string> PostgresResult::Value(int row, int column) const {
  if (PQgetisnull(result_, row, column))
    return std::nullopt;
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

namespace {

DatabaseFailure NotA(const char* kind, int row, int column) {
  return DatabaseFailure(FromUtf8("The database gave no " + std::string(kind) + " in row " +
                                  std::to_string(row) + ", column " + std::to_string(column) + "."),
                         {}, false);
}

}  // namespace

bool PostgresResult::Boolean(int row, int column) const {
  const std::optional<std::string> value =
      row < Rows() && column < PQnfields(result_) ? Value(row, column) : std::nullopt;
  if (value == "t")
    return true;
  if (value == "f")
    return false;
  throw NotA("boolean", row, column);
}

long long PostgresResult::Integer(int row, int column) const {
  const std::optional<std::string> value =
      row < Rows() && column < PQnfields(result_) ? Value(row, column) : std::nullopt;
  long long number = 0;
  if (value) {
    const char* end = value->data() + value->size();
    const auto [at, error] = std::from_chars(value->data(), end, number);
    if (error == std::errc() && at == end && !value->empty())
      return number;
  }
  throw NotA("whole number", row, column);
}

long long PostgresResult::AffectedRows() const {
  return std::atoll(PQcmdTuples(result_));
}

}  // namespace velkor
