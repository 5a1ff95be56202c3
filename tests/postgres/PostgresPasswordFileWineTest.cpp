// Runs the Windows build's password file test (PostgresPasswordFileTest.cpp)
// under Wine against PostgreSQL, a Linux program that a Windows program
// cannot start.
#include <gtest/gtest.h>

#include <string>

#include "../cli/Program.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

TEST(PostgresPasswordFileUnderWine, PassesAgainstTheTestsServer) {
  PostgresServer server;
  server.CreateDatabase("harvest");
  const TempDir folder;
  Program tests(
      {"/usr/bin/env", "-u", "PGPASSWORD", "-u", "PGPASSFILE",
       "VELKOR_POSTGRES=" + std::to_string(server.Port()) + " harvest " +
           std::string(PostgresServer::kUser) + " " + std::string(PostgresServer::kPassword),
       VELKOR_WINE_RUN, VELKOR_PASSWORD_FILE_TESTS},
      folder.Path());
  EXPECT_EQ(tests.Wait(), 0) << tests.StandardOutput() << tests.StandardError();
  EXPECT_NE(tests.StandardOutput().find("[  PASSED  ] 1 test."), std::string::npos)
      << tests.StandardOutput();
}

}  // namespace
}  // namespace velkor::test
