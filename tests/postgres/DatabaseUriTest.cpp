#include <gtest/gtest.h>

#include "postgres/DatabaseUri.h"
#include "support/Environment.h"

namespace velkor {
namespace {

TEST(DatabaseUri, KnowsBothDesignatorsAndNothingElse) {
  EXPECT_TRUE(IsPostgresUri("postgresql://db.example/velkor"));
  EXPECT_TRUE(IsPostgresUri("postgres://db.example/velkor"));
  EXPECT_TRUE(IsPostgresUri("postgresql://"));
  EXPECT_FALSE(IsPostgresUri("harvest.journal"));
  EXPECT_FALSE(IsPostgresUri("host=db.example password=secret"));
  EXPECT_FALSE(IsPostgresUri("PostgreSQL://db.example/velkor"));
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
      // Nothing to hide: no password, an empty one, an "@" only after the path.
      {"postgresql://harvest@db.example/velkor", "postgresql://harvest@db.example/velkor"},
      {"postgresql://harvest:@db.example/velkor", "postgresql://harvest:@db.example/velkor"},
      {"postgresql://db.example/velkor?application_name=a:b@c",
       "postgresql://db.example/velkor?application_name=a:b@c"},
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

  test::SetEnvironment("PGPASSWORD", "from-the-environment");
  EXPECT_EQ(HidePasswordIn("it was from-the-environment", "postgresql://db.example/velkor"),
            "it was ***");
  test::UnsetEnvironment("PGPASSWORD");
}

}  // namespace
}  // namespace velkor
