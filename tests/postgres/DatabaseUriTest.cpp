#include <gtest/gtest.h>

#include "postgres/DatabaseUri.h"
#include "support/Environment.h"

namespace velkor {
namespace {

TEST(DatabaseUri, KnowsBothDesignatorsInAnyCaseAndNothingElse) {
  EXPECT_TRUE(IsPostgresUri("postgresql://db.example/velkor"));
  EXPECT_TRUE(IsPostgresUri("postgres://db.example/velkor"));
  EXPECT_TRUE(IsPostgresUri("postgresql://"));
  EXPECT_TRUE(IsPostgresUri("PostgreSQL://db.example/velkor"));
  EXPECT_TRUE(IsPostgresUri("POSTGRES://db.example/velkor"));
  EXPECT_EQ(WithLowerCaseDesignator("Postgresql://H:Pw@Db.Example/Velkor"),
            "postgresql://H:Pw@Db.Example/Velkor");
  EXPECT_EQ(WithLowerCaseDesignator("postgres://x"), "postgres://x");
  EXPECT_FALSE(IsPostgresUri("harvest.journal"));
  EXPECT_FALSE(IsPostgresUri("host=db.example password=secret"));
  EXPECT_FALSE(IsPostgresUri("postgresql:/db.example"));
  EXPECT_FALSE(IsPostgresUri("./postgresql://x"));
}

TEST(DatabaseUri, ShowsEveryPasswordAsStars) {
  struct Case {
    const char* uri;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://harvest:s3cret@db.example/velkor",
       "postgresql://harvest:***@db.example/velkor"},
      {"postgres://harvest:s3cret@db.example:5433/velkor",
       "postgres://harvest:***@db.example:5433/velkor"},
      // A ":" or "?" inside the password belongs to it; only "@" ends the user part.
      {"postgresql://harvest:a:b?c@db.example/velkor",
       "postgresql://harvest:***@db.example/velkor"},
      {"postgresql://harvest:p%40ss@db1:5432,db2:5432/velkor",
       "postgresql://harvest:***@db1:5432,db2:5432/velkor"},
      {"postgresql://db.example/velkor?user=harvest&password=s3cret&sslmode=require",
       "postgresql://db.example/velkor?user=harvest&password=***&sslmode=require"},
      {"postgresql://db.example/velkor?pass%77ord=s3cret",
       "postgresql://db.example/velkor?pass%77ord=***"},
      {"postgresql://h:one@db.example/velkor?password=two",
       "postgresql://h:***@db.example/velkor?password=***"},
      // Measured leaks: every password-like parameter, a password with an
      // unencoded "/" or "@", a designator in another case.
      {"postgresql://db.example/velkor?sslkey=k.pem&sslpassword=s3cret",
       "postgresql://db.example/velkor?sslkey=k.pem&sslpassword=***"},
      {"postgresql://harvest:s3/cret@db.example/velkor",
       "postgresql://harvest:***@db.example/velkor"},
      {"postgresql://harvest:s3@cret@db.example/velkor",
       "postgresql://harvest:***@db.example/velkor"},
      {"Postgresql://harvest:s3cret@db.example/velkor",
       "Postgresql://harvest:***@db.example/velkor"},
      {"POSTGRES://db.example/velkor?PassWord=s3cret", "POSTGRES://db.example/velkor?PassWord=***"},
      // An "@" in a parameter ends the part that may hold a password there.
      {"postgresql://db.example/velkor?application_name=a:b@c",
       "postgresql://db.example/velkor?application_name=a:***@c"},
      {"postgresql://db.example/velkor?password=a@b&sslmode=require",
       "postgresql://db.example/velkor?password=***&sslmode=require"},
      // Nothing to hide: no password, an empty one.
      {"postgresql://harvest@db.example/velkor", "postgresql://harvest@db.example/velkor"},
      {"postgresql://harvest:@db.example/velkor", "postgresql://harvest:@db.example/velkor"},
      {"postgresql:///velkor?host=/run/postgresql", "postgresql:///velkor?host=/run/postgresql"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HidePassword(c.uri), c.shown) << c.uri;
}

TEST(DatabaseUri, HidesThePasswordsInAMessageAsWrittenAndDecoded) {
  test::UnsetEnvironment("PGPASSWORD");
  const std::string uri = "postgresql://harvest:p%40ss-word@db.example/velkor?password=second";
  EXPECT_EQ(HidePasswordIn("bad token \"p%40ss-word\"; p@ss-word; second; other", uri),
            "bad token \"***\"; ***; ***; other");
  EXPECT_EQ(HidePasswordIn("nothing secret", "postgresql://harvest@db.example/velkor"),
            "nothing secret");
  // libpq reads "harvest:pa/ss@db" as the host "harvest" with the port "pa".
  EXPECT_EQ(HidePasswordIn("invalid integer value \"pa\" for connection option \"port\"",
                           "postgresql://harvest:pa/ss@db.example/velkor"),
            "invalid integer value \"***\" for connection option \"port\"");
  EXPECT_EQ(HidePasswordIn("sslpassword s3cret", "postgresql://db/v?sslpassword=s3cret"),
            "sslpassword ***");

  test::SetEnvironment("PGPASSWORD", "from-the-environment");
  EXPECT_EQ(HidePasswordIn("it was from-the-environment", "postgresql://db.example/velkor"),
            "it was ***");
  test::UnsetEnvironment("PGPASSWORD");
}

}  // namespace
}  // namespace velkor
