#include "postgres/PostgresConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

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
      // A run of white space is only remembered here and written before the next visible
      // character, so "\na\n\tb\n" becomes "a b", with nothing at either end.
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

struct OptionsFree {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsFree>;

std::string_view OptionValue(const Options& options, std::string_view keyword) {
  for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option) {
    if (keyword == option->keyword)
      return option->val != nullptr ? option->val : "";
  }
  return {};
}

bool HoldsPassword(const std::string& uri) {
  const Options options(PQconninfoParse(uri.c_str(), nullptr));
  return !OptionValue(options, "password").empty() || !OptionValue(options, "sslpassword").empty();
}

// A socket folder, "localhost" or an address of 127.0.0.0/8 or ::1.
bool IsLoopbackHost(std::string_view host) {
  if (host.empty() || host.starts_with('/') || host.starts_with('@') || host == "localhost" ||
      host == "::1")
    return true;
  return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string::npos;
}

// libpq's host list, or its address list where no host is named.
bool OnLoopbackOnly(const Options& options) {
  std::string_view hosts = OptionValue(options, "host");
  if (hosts.empty())
    hosts = OptionValue(options, "hostaddr");
  for (std::size_t begin = 0;;) {
    const std::size_t end = std::min(hosts.find(',', begin), hosts.size());
    if (!IsLoopbackHost(hosts.substr(begin, end - begin)))
      return false;
    if (end == hosts.size())
      return true;
    begin = end + 1;
  }
}

}  // namespace

PostgresConnection::PostgresConnection(std::string_view uri, const ConnectionWarning& warn)
    : uri_(WithLowerCaseDesignator(uri)), shownUri_(HidePassword(uri)) {
  if (!IsPostgresUri(uri))
    throw DatabaseFailure(u"A database is named by a postgresql:// or postgres:// URI.", {}, false);
  if (warn && HoldsPassword(uri_))
    warn(
        u"the database URI holds a password, which every user of this machine can read in the "
        u"process list; keep it in ~/.pgpass or in the environment variable PGPASSWORD instead.");
  // Earlier keys are defaults that the URI overrides; later ones override the URI.
  const char* const keys[] = {"connect_timeout", "fallback_application_name", "dbname",
                              "client_encoding", nullptr};
  const char* const values[] = {kConnectTimeout, "velkor", uri_.c_str(), "UTF8", nullptr};
  connection_ = PQconnectdbParams(keys, values, 1);
  if (connection_ == nullptr)
    throw DatabaseFailure(FromUtf8("Cannot connect to the database \"" + shownUri_ + "\"."), {},
                          false);
  // Read from the connection, so that PGSSLMODE and service files count.
  const Options used(PQconninfo(connection_));
  const std::string_view sslMode = OptionValue(used, "sslmode");
  if (warn && sslMode != "verify-full" && !OnLoopbackOnly(used))
    warn(FromUtf8("the database \"" + shownUri_ +
                  "\" is reached with sslmode=" + std::string(sslMode) +
                  ": without sslmode=verify-full, whoever answers on the way can pose as the "
                  "server and take the password."));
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
  // libpq takes a parameter up to its first NUL.
  std::vector<std::optional<std::string>> stored;
  stored.reserve(parameters.size());
  for (const std::optional<std::string>& parameter : parameters)
    stored.push_back(parameter ? std::optional(ReplaceNul(*parameter)) : std::nullopt);
  std::vector<const char*> values;
  values.reserve(stored.size());
  for (const std::optional<std::string>& parameter : stored)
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
  // A setting set again replaces its earlier value, so that a reconnection
  // sets each once.
  for (const auto& parameter : parameters) {
    const auto same = std::find_if(configured_.begin(), configured_.end(),
                                   [&](const auto& kept) { return kept.first == parameter.first; });
    if (same == configured_.end())
      configured_.push_back(parameter);
    else
      same->second = parameter.second;
  }
}

void PostgresConnection::Reconnect() {
  PQreset(connection_);
  if (PQstatus(connection_) != CONNECTION_OK)
    throw DatabaseFailure(FromUtf8("Cannot connect to the database \"" + shownUri_ + "\" again. " +
                                   HidePasswordIn(OneLine(PQerrorMessage(connection_)), uri_)),
                          {}, true);
  const std::vector<std::pair<std::string, std::string>> configured = std::move(configured_);
  configured_.clear();
  Configure(configured);
}

// PQexec reports only the last result, or the one that failed, after which the remaining
// statements are not run.
void PostgresConnection::ExecuteScript(std::string_view sql) {
  Checked(PQexec(connection_, std::string(sql).c_str()));
}

PostgresResult PostgresConnection::Checked(pg_result* result) {
  PostgresResult owned(result, shownUri_);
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
