#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "postgres/PostgresResult.h"

struct pg_conn;

namespace velkor {

// What the user should know about a connection: a line of text.
using ConnectionWarning = std::function<void(const std::u16string&)>;

// One connection to a PostgreSQL database, named by a connection URI as libpq
// reads it; the password is best left to ~/.pgpass or PGPASSWORD. Every
// failure is a DatabaseFailure whose message shows the URI's password as "***".
class PostgresConnection {
 public:
  // warn is told, before the connection is used or its failure thrown, of a
  // password in the URI, which every user of the machine can read in the
  // process list, and of a database off this machine reached without
  // sslmode=verify-full, where whoever answers on the way can take the
  // password.
  explicit PostgresConnection(std::string_view uri, const ConnectionWarning& warn = {});
  ~PostgresConnection();
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  // The URI as messages show it.
  const std::string& ShownUri() const { return shownUri_; }

  // Runs one statement; $1, $2, ... take the parameters in order, nullopt as NULL.
  PostgresResult Execute(std::string_view sql,
                         const std::vector<std::optional<std::string>>& parameters = {});
  // Runs statements separated by ";", which take no parameters.
  void ExecuteScript(std::string_view sql);

 private:
  PostgresResult Checked(pg_result* result);

  std::string uri_;
  std::string shownUri_;
  pg_conn* connection_ = nullptr;
};

}  // namespace velkor
