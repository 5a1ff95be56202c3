#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Utf.h"
#include "postgres/DatabaseFailure.h"
#include "postgres/PostgresConnection.h"
#include "postgres/PostgresTransaction.h"
#include "support/PostgresServer.h"
#include "support/PostgresWire.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace velkor {
namespace {

using test::PostgresServer;
using test::ScriptedConnection;
using test::ScriptedServer;

constexpr std::string_view kHidden = "***";

// The failure that run raises; fails the test when there is none.
template <class Run>
DatabaseFailure FailureOf(Run run) {
  try {
    run();
  } catch (const DatabaseFailure& failure) {
    return failure;
  }
  // ADD_FAILURE records the miss without leaving the function; an ASSERT macro cannot be used
  // where a value must be returned.
  ADD_FAILURE() << "no DatabaseFailure";
  return DatabaseFailure(u"", "", false);
}

// Puts the password in as it stands, so special characters must already be percent-encoded. Only
// the first occurrence changes, and a URI without the server's password makes replace throw
// std::out_of_range.
std::string WithPassword(const std::string& uri, std::string_view password) {
  std::string changed = uri;
  changed.replace(changed.find(PostgresServer::kPassword), PostgresServer::kPassword.size(),
                  password);
  return changed;
}

// The warnings a connection gives, each its own line.
class Warnings {
 public:
  ConnectionWarning Sink() {
    return [this](const std::u16string& warning) { lines_.push_back(ToUtf8(warning)); };
  }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// GoogleTest builds a new fixture, and with it a new PostgresServer object, for each test. The
// member outlives the test body, so connections made there are gone before it is destroyed.
class PostgresConnectionTest : public testing::Test {
 protected:
  void SetUp() override { server_.CreateDatabase("velkor"); }

  PostgresServer server_;
};

// A NULL, a row or a column that is not there is a failure naming the table.
TEST_F(PostgresConnectionTest, RunsStatementsWithTextParametersAndNull) {
  PostgresConnection connection(server_.Uri("velkor"));
  testing::internal::CaptureStderr();
  connection.ExecuteScript(
      "CREATE TABLE Shops (Place integer PRIMARY KEY, ShopTitle text, Contact text);"
      "CREATE TABLE IF NOT EXISTS Shops (Place integer)");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a notice reached the terminal";

  const PostgresResult inserted =
      connection.Execute("INSERT INTO Shops VALUES ($1, $2, $3), ($4, $5, $6)",
                         {"1", "韩都衣舍旗舰店", std::nullopt, "2", "O'Neill \"shop\"", ""});
  EXPECT_EQ(inserted.AffectedRows(), 2);

  const PostgresResult rows = connection.Execute(
      "SELECT Place, ShopTitle, Contact FROM Shops WHERE Place >= $1 ORDER BY Place", {"1"});
  ASSERT_EQ(rows.Rows(), 2);
  EXPECT_EQ(rows.Value(0, 1, "Shops"), "韩都衣舍旗舰店");
  EXPECT_EQ(rows.Value(1, 0, "Shops"), "2");
  EXPECT_EQ(rows.Value(1, 1, "Shops"), "O'Neill \"shop\"");
  EXPECT_EQ(rows.Value(1, 2, "Shops"), "");
  for (const auto& [row, column] : {std::pair{0, 2}, {2, 0}, {-1, 0}, {0, 3}}) {
    const std::string message = FailureOf([&] { rows.Value(row, column, "Shops"); }).what();
    EXPECT_EQ(message, "The database \"" + connection.ShownUri() +
                           "\" gave a NULL or no row from Shops where a value must be.")
        << row << ", " << column;
  }
  EXPECT_EQ(connection.Execute("UPDATE Shops SET Contact = 'x' WHERE Place > 5").AffectedRows(), 0);
}

TEST_F(PostgresConnectionTest, ARefusedStatementNamesItsReasonAndTheConnectionGoesOn) {
  PostgresConnection connection(server_.Uri("velkor"));
  connection.ExecuteScript("CREATE TABLE Shops (ShopUrl text PRIMARY KEY)");
  connection.Execute("INSERT INTO Shops VALUES ($1)", {"shop1.taobao.com"});

  const DatabaseFailure duplicate =
      FailureOf([&] { connection.Execute("INSERT INTO Shops VALUES ($1)", {"shop1.taobao.com"}); });
  EXPECT_EQ(duplicate.SqlState(), "23505");
  EXPECT_FALSE(duplicate.ConnectionLost());
  const std::string message = duplicate.what();
  EXPECT_TRUE(message.starts_with("The database \"" + connection.ShownUri() +
                                  "\" refused a statement. duplicate key value"))
      << message;
  EXPECT_EQ(message.find(PostgresServer::kPassword), std::string::npos) << message;

  EXPECT_EQ(FailureOf([&] { connection.ExecuteScript("SELEKT 1"); }).SqlState(), "42601");
  EXPECT_EQ(connection.Execute("SELECT count(*) FROM Shops").Value(0, 0, "Shops"), "1");
}

TEST_F(PostgresConnectionTest, ATransactionKeepsItsStatementsOnlyWhenCommitted) {
  PostgresConnection connection(server_.Uri("velkor"));
  connection.ExecuteScript("CREATE TABLE Pages (Place integer PRIMARY KEY)");
  {
    PostgresTransaction kept(connection);
    connection.Execute("INSERT INTO Pages VALUES (1)");
    kept.Commit();
  }
  {
    PostgresTransaction left(connection);
    connection.Execute("INSERT INTO Pages VALUES (2)");
  }
  try {
    PostgresTransaction failed(connection);
    connection.Execute("INSERT INTO Pages VALUES (3)");
    connection.Execute("INSERT INTO Pages VALUES (1)");
    failed.Commit();
  } catch (const DatabaseFailure& failure) {
    EXPECT_EQ(failure.SqlState(), "23505");
  }
  EXPECT_EQ(
      connection.Execute("SELECT string_agg(Place::text, ',') FROM Pages").Value(0, 0, "Pages"),
      "1");
}

TEST_F(PostgresConnectionTest, AWrongPasswordIsAClearFailureThatDoesNotShowIt) {
  // %40 is an encoded @. The check below looks for the part before it, which is the same in
  // encoded and decoded form.
  const std::string wrong = "Wrong-Pass%40word";
  const std::string port = std::to_string(server_.Port());
  // The password stands before the host in one URI and in a query parameter in the other; both
  // places must be masked.
  const std::string uris[] = {
      WithPassword(server_.Uri("velkor"), wrong),
      "postgres://127.0.0.1:" + port + "/velkor?user=velkor&password=" + wrong,
  };
  for (const std::string& uri : uris) {
    const DatabaseFailure failure = FailureOf([&] { PostgresConnection connection(uri); });
    const std::string message = failure.what();
    EXPECT_TRUE(message.starts_with("Cannot connect to the database \"postgres")) << message;
    EXPECT_NE(message.find("password authentication failed for user \"velkor\""), std::string::npos)
        << message;
    EXPECT_NE(message.find(kHidden), std::string::npos) << message;
    EXPECT_EQ(message.find("Wrong-Pass"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// The leaks measured through libpq itself: each failure's message holds no
// piece of any password.
TEST_F(PostgresConnectionTest, NoPasswordShowsThroughAnyWayOfWritingTheUri) {
  const std::string at = "127.0.0.1:" + std::to_string(server_.Port()) + "/velkor";
  const std::string uris[] = {
      "postgresql://velkor:Leak1/Leak2@" + at,
      "postgresql://velkor:Leak1@Leak2@" + at,
      "postgresql://" + at + "?user=velkor&sslpassword=Leak1&password=Leak2",
      "Postgresql://velkor:Leak1Leak2@" + at,
  };
  for (const std::string& uri : uris) {
    const std::string message = FailureOf([&] { PostgresConnection connection(uri); }).what();
    EXPECT_TRUE(message.starts_with("Cannot connect to the database \"")) << message;
    EXPECT_EQ(message.find("Leak"), std::string::npos) << message;
  }
  PostgresConnection connection(
      "POSTGRESQL" + server_.Uri("velkor").substr(std::string_view("postgresql").size()));
  EXPECT_EQ(connection.Execute("SELECT 1").Value(0, 0, "a number"), "1");
  EXPECT_TRUE(connection.ShownUri().starts_with("POSTGRESQL://velkor:***@"))
      << connection.ShownUri();
}

TEST_F(PostgresConnectionTest, ASpeltOutConnectionStringIsRefusedWithoutEchoingIt) {
  const std::string info = "host=127.0.0.1 port=" + std::to_string(server_.Port()) +
                           " user=velkor password=" + std::string(PostgresServer::kPassword);
  const std::string message = FailureOf([&] { PostgresConnection connection(info); }).what();
  // The whole message is compared, so no piece of the string, password included, can have slipped
  // in.
  EXPECT_EQ(message, "A database is named by a postgresql:// or postgres:// URI.");
}

TEST_F(PostgresConnectionTest, ADroppedConnectionIsAClearFailureAndANewOneWorksAgain) {
  {
    PostgresConnection connection(server_.Uri("velkor"));
    connection.Execute("SELECT 1");
    server_.Stop();
    const DatabaseFailure failure = FailureOf([&] { connection.Execute("SELECT 1"); });
    EXPECT_TRUE(failure.ConnectionLost());
    const std::string message = failure.what();
    EXPECT_TRUE(message.starts_with("The connection to the database \"postgresql://velkor:***@"))
        << message;
    EXPECT_NE(message.find("\" was lost. "), std::string::npos) << message;
    EXPECT_EQ(message.find(PostgresServer::kPassword), std::string::npos) << message;

    const std::string refused =
        FailureOf([&] { PostgresConnection again(server_.Uri("velkor")); }).what();
    EXPECT_NE(refused.find("Connection refused"), std::string::npos) << refused;
    EXPECT_EQ(refused.find(PostgresServer::kPassword), std::string::npos) << refused;
  }
  server_.Start();
  PostgresConnection again(server_.Uri("velkor"));
  EXPECT_EQ(again.Execute("SELECT 41 + 1").Value(0, 0, "a sum"), "42");
}

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

constexpr char kEnvironmentPassword[] = "From-The-Environment-77";

// A server on the way that asks for the password in clear text and lets
// anyone in, as a fake one did when the review measured it.
class ClearTextServer {
 public:
  ClearTextServer()
      : server_([this](ScriptedConnection& connection) {
          if (!test::ReadStartup(connection))
            return;
          const std::optional<std::string> password = test::AskPasswordInClearText(connection);
          {
            const std::lock_guard lock(mutex_);
            passwords_.push_back(password.value_or(""));
          }
          connection.Send(test::LetIn());
          connection.AwaitClose(std::chrono::seconds(10));
        }) {}

  int Port() const { return server_.Port(); }
  std::vector<std::string> Passwords() const {
    const std::lock_guard lock(mutex_);
    return passwords_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> passwords_;
  ScriptedServer server_;
};

class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentVariable() { ::unsetenv(name_); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
};

// A database off this machine, judged by the host named, gets a warning when
// the sslmode in effect (from the URI, PGSSLMODE or a service file) is weaker
// than verify-full; the fake server shows why: it was given the password.
TEST(ConnectionWarnings, ASharedDatabaseWithoutVerifyFullIsWarnedOf) {
  ClearTextServer server;
  const EnvironmentVariable password("PGPASSWORD", kEnvironmentPassword);
  const std::string port = std::to_string(server.Port());
  const test::TempDir folder;
  const std::filesystem::path services = folder / "services.conf";
  std::ofstream(services) << "[shared]\nhost=db.test\nhostaddr=127.0.0.1\nport=" << port
                          << "\nsslmode=require\nuser=velkor\n";
  const EnvironmentVariable serviceFile("PGSERVICEFILE", services.string());
  struct Case {
    std::string uri;
    const char* environmentSslMode;
    const char* warned;  // the sslmode warned of, or nothing
    bool connects;       // or refused: the fake server offers no TLS
  };
  const Case cases[] = {
      {"postgresql://velkor@db.test:" + port + "/velkor?hostaddr=127.0.0.1", nullptr, "prefer",
       true},
      {"postgresql://velkor@db.test:" + port + "/velkor?hostaddr=127.0.0.1", "allow", "allow",
       true},
      {"postgresql://velkor@db.test:" + port + "/velkor?hostaddr=127.0.0.1&sslmode=disable",
       "verify-full", "disable", true},
      {"postgresql:///velkor?service=shared", nullptr, "require", false},
      {"postgresql://velkor@127.0.0.1:" + port + "/velkor", nullptr, nullptr, true},
      {"postgresql://velkor@localhost:" + port + "/velkor?sslmode=disable", nullptr, nullptr, true},
  };
  std::size_t connected = 0;
  for (const Case& c : cases) {
    std::optional<EnvironmentVariable> sslMode;
    if (c.environmentSslMode != nullptr)
      sslMode.emplace("PGSSLMODE", c.environmentSslMode);
    Warnings warnings;
    try {
      PostgresConnection connection(c.uri, warnings.Sink());
      ++connected;
    } catch (const DatabaseFailure& failure) {
      EXPECT_FALSE(c.connects) << failure.what();
    }
    if (c.warned == nullptr) {
      EXPECT_THAT(warnings.Lines(), testing::IsEmpty()) << c.uri;
      continue;
    }
    // Given before the connection is used, or its failure thrown.
    EXPECT_THAT(
        warnings.Lines(),
        testing::ElementsAre("the database \"" + c.uri + "\" is reached with sslmode=" + c.warned +
                             ": without sslmode=verify-full, whoever answers on the way "
                             "can pose as the server and take the password."))
        << c.uri;
  }
  EXPECT_THAT(server.Passwords(), testing::Each(std::string(kEnvironmentPassword)));
  EXPECT_EQ(server.Passwords().size(), connected);
  EXPECT_EQ(connected, std::size(cases) - 1);
}

// A password in the URI can be read by every user in the process list.
TEST(ConnectionWarnings, APasswordInTheUriIsWarnedOf) {
  ClearTextServer server;
  const std::string at = "@127.0.0.1:" + std::to_string(server.Port()) + "/velkor";
  const std::string warning =
      "the database URI holds a password, which every user of this machine can read in the "
      "process list; keep it in ~/.pgpass or in the environment variable PGPASSWORD instead.";
  const std::pair<std::string, bool> cases[] = {
      {"postgresql://velkor:s3cret" + at, true},
      {"postgresql://velkor" + at + "?password=s3cret", true},
      {"postgresql://velkor" + at + "?sslpassword=s3cret", true},
      {"postgresql://velkor:" + at, false},
      {"postgresql://velkor" + at + "?application_name=password", false},
  };
  const EnvironmentVariable password("PGPASSWORD", kEnvironmentPassword);
  for (const auto& [uri, warned] : cases) {
    Warnings warnings;
    PostgresConnection connection(uri, warnings.Sink());
    if (warned)
      EXPECT_THAT(warnings.Lines(), testing::ElementsAre(warning)) << uri;
    else
      EXPECT_THAT(warnings.Lines(), testing::IsEmpty()) << uri;
  }
}

// With sslmode=verify-full and the authority's certificate, the connection
// to the real server is made and checked, and nothing is warned of but the
// password; a server that the authority did not sign is refused.
TEST_F(PostgresConnectionTest, VerifyFullReachesTheServerThatTheAuthoritySigned) {
  const test::TempDir folder;
  const test::TestCertificates certificates = test::MakeTestCertificates(folder.Path(), "db.test");
  server_.ServeTls(certificates.ServerCertificate, certificates.ServerKey);
  const std::string uri = "postgresql://velkor@db.test:" + std::to_string(server_.Port()) +
                          "/velkor?hostaddr=127.0.0.1&sslmode=verify-full&sslrootcert=";
  const EnvironmentVariable password("PGPASSWORD", std::string(PostgresServer::kPassword));

  Warnings warnings;
  PostgresConnection connection(uri + certificates.CaCertificate.string(), warnings.Sink());
  EXPECT_EQ(connection.Execute("SELECT ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()")
                .Value(0, 0, "pg_stat_ssl"),
            "true");
  EXPECT_THAT(warnings.Lines(), testing::IsEmpty());

  const std::string refused =
      FailureOf([&] {
        PostgresConnection other(uri + certificates.SelfSignedCertificate.string());
      }).what();
  EXPECT_NE(refused.find("certificate verify failed"), std::string::npos) << refused;
}

}  // namespace
}  // namespace velkor
