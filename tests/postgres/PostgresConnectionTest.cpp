#include <gtest/gtest.h>

#include <string>

#include "postgres/DatabaseFailure.h"
#include "postgres/PostgresConnection.h"
#include "postgres/PostgresTransaction.h"
#include "support/PostgresServer.h"

namespace velkor {
namespace {

using test::PostgresServer;

constexpr std::string_view kHidden = "***";

// The failure that run raises; fails the test when there is none.
template <class Run>
DatabaseFailure FailureOf(Run run) {
  try {
    run();
  } catch (const DatabaseFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no DatabaseFailure";
  return DatabaseFailure(u"", "", false);
}

std::string WithPassword(const std::string& uri, std::string_view password) {
  std::string changed = uri;
  changed.replace(changed.find(PostgresServer::kPassword), PostgresServer::kPassword.size(),
                  password);
  return changed;
}

class PostgresConnectionTest : public testing::Test {
 protected:
  void SetUp() override { server_.CreateDatabase("velkor"); }

  PostgresServer server_;
};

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
  EXPECT_EQ(rows.Value(0, 1), "韩都衣舍旗舰店");
  EXPECT_EQ(rows.Value(0, 2), std::nullopt);
  EXPECT_EQ(rows.Value(1, 0), "2");
  EXPECT_EQ(rows.Value(1, 1), "O'Neill \"shop\"");
  EXPECT_EQ(rows.Value(1, 2), "");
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
  EXPECT_EQ(connection.Execute("SELECT count(*) FROM Shops").Value(0, 0), "1");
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
  EXPECT_EQ(connection.Execute("SELECT string_agg(Place::text, ',') FROM Pages").Value(0, 0), "1");
}

TEST_F(PostgresConnectionTest, AWrongPasswordIsAClearFailureThatDoesNotShowIt) {
  const std::string wrong = "Wrong-Pass%40word";
  const std::string port = std::to_string(server_.Port());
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
  EXPECT_EQ(connection.Execute("SELECT 1").Value(0, 0), "1");
  EXPECT_TRUE(connection.ShownUri().starts_with("POSTGRESQL://velkor:***@"))
      << connection.ShownUri();
}

TEST_F(PostgresConnectionTest, ASpeltOutConnectionStringIsRefusedWithoutEchoingIt) {
  const std::string info = "host=127.0.0.1 port=" + std::to_string(server_.Port()) +
                           " user=velkor password=" + std::string(PostgresServer::kPassword);
  const std::string message = FailureOf([&] { PostgresConnection connection(info); }).what();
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
  EXPECT_EQ(again.Execute("SELECT 41 + 1").Value(0, 0), "42");
}

}  // namespace
}  // namespace velkor
