#include "postgres/PostgresConnection.h"

#include <libpq-fe.h>

#include "platform/Utf.h"
#include "postgres/DatabaseFailure.h"
#include "postgres/DatabaseUri.h"

namespace velkor {
namespace {

// Seconds to wait for a server that does not answer; the URI may set its own.
constexpr const char* kConnectTimeout = "10";

// libpq's texts run over several lines with tabs; a message is one line.
std::string OneLine(std::string_view text) {
  std::string line;
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = !line.empty();
      continue;
    }
    if (space)
      line.push_back(' ');
    space = false;
    line.push_back(c);
  }
  return line;
}

}  // namespace

PostgresConnection::PostgresConnection(std::string_view uri)
    : uri_(uri), shownUri_(HidePassword(uri)) {
  if (!IsPostgresUri(uri))
    throw DatabaseFailure(u"A database is named by a postgresql:// or postgres:// URI.", {}, false);
  // Earlier keys are defaults that the URI overrides; later ones override the URI.
  const char* const keys[] = {"connect_timeout", "fallback_application_name", "dbname",
                              "client_encoding", nullptr};
  const char* const values[] = {kConnectTimeout, "velkor", uri_.c_str(), "UTF8", nullptr};
  connection_ = PQconnectdbParams(keys, values, 1);
  if (connection_ == nullptr)
    throw DatabaseFailure(FromUtf8("Cannot connect to the database \"" + shownUri_ + "\"."), {},
                          false);
  if (PQstatus(connection_) != CONNECTION_OK) {
    const std::string reason = HidePasswordIn(OneLine(PQerrorMessage(connection_)), uri_);
    PQfinish(connection_);
    throw DatabaseFailure(
        FromUtf8("Cannot connect to the database \"" + shownUri_ + "\". " + reason), {}, false);
  }
  // Notices ("already exists, skipping") are not the user's business.
  PQsetNoticeProcessor(
      connection_, [](void*, const char*) {}, nullptr);
}

PostgresConnection::~PostgresConnection() {
  PQfinish(connection_);
}

PostgresResult PostgresConnection::Execute(
    std::string_view sql, const std::vector<std::optional<std::string>>& parameters) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const std::optional<std::string>& parameter : parameters)
    values.push_back(parameter ? parameter->c_str() : nullptr);
  return Checked(PQexecParams(connection_, std::string(sql).c_str(),
                              static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0));
}

void PostgresConnection::Configure(
    const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string sql = "SELECT 1";
  std::vector<std::optional<std::string>> values;
  for (const auto& [name, value] : parameters) {
    values.emplace_back(name);
    values.emplace_back(value);
    sql += ", set_config($" + std::to_string(values.size() - 1) + ", $" +
           std::to_string(values.size()) + ", false)";
  }
  Execute(sql, values);
}

void PostgresConnection::ExecuteScript(std::string_view sql) {
  Checked(PQexec(connection_, std::string(sql).c_str()));
}

PostgresResult PostgresConnection::Checked(pg_result* result) {
  PostgresResult owned(result);
  const ExecStatusType status = PQresultStatus(result);
  if (result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
    return owned;
  if (PQstatus(connection_) == CONNECTION_BAD) {
    const std::string reason = HidePasswordIn(OneLine(PQerrorMessage(connection_)), uri_);
    throw DatabaseFailure(
        FromUtf8("The connection to the database \"" + shownUri_ + "\" was lost. " + reason), {},
        true);
  }
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  const char* sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const std::string reason =
      HidePasswordIn(OneLine(primary != nullptr ? primary : PQerrorMessage(connection_)), uri_);
  throw DatabaseFailure(
      FromUtf8("The database \"" + shownUri_ + "\" refused a statement. " + reason),
      sqlState != nullptr ? sqlState : "", false);
}

}  // namespace velkor
