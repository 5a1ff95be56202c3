// libpq's password file on Windows, %APPDATA%\postgresql\pgpass.conf, against
// a PostgreSQL server that the Linux side starts before it runs this program
// under Wine (PostgresPasswordFileWineTest.cpp): VELKOR_POSTGRES holds its
// port, a database, a user and that user's password.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Utf.h"
#include "postgres/DatabaseFailure.h"
#include "postgres/PostgresConnection.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

TEST(PostgresPasswordFile, ConnectsWithThePasswordInAppDataPostgresqlPgpassConf) {
  const char* server = std::getenv("VELKOR_POSTGRES");
  ASSERT_NE(server, nullptr) << "VELKOR_POSTGRES is not set";
  std::string port, database, user, password;
  std::istringstream(server) >> port >> database >> user >> password;
  wchar_t appData[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
  const fs::path file = fs::path(appData) / "postgresql" / "pgpass.conf";
  ASSERT_FALSE(fs::exists(file)) << "the user's own password file is left alone";
  const std::string uri = "postgresql://" + user + "@127.0.0.1:" + port + "/" + database;

  EXPECT_THROW(PostgresConnection{uri}, DatabaseFailure) << "no password anywhere";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "127.0.0.1:" << port << ":" << database << ":" << user << ":" << password
                      << "\n";
  try {
    PostgresConnection connection(uri);
    EXPECT_EQ(connection.Execute("SELECT current_user").Value(0, 0), user);
  } catch (const DatabaseFailure& failure) {
    ADD_FAILURE() << ToUtf8(failure.Message());
  }
  fs::remove(file);
}

}  // namespace
}  // namespace velkor
