#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "postgres/PostgresConnection.h"
#include "support/DelayingRelay.h"
#include "support/PostgresServer.h"

namespace velkor {
namespace {

using namespace std::chrono_literals;

// The relay the benches put between a worker and its database: every
// statement's answer comes intact, after at least twice the delay, and the
// relay counts one round trip per statement.
TEST(DelayingRelayTest, HoldsEveryChunkEachWayAndCountsRoundTrips) {
  const test::PostgresServer server;
  server.CreateDatabase("relayed");
  const test::DelayingRelay relay(server.Port(), 25ms);
  PostgresConnection connection(server.Uri("relayed", relay.Port()));
  constexpr int kStatements = 4;
  const long long before = relay.RoundTrips();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kStatements; ++i)
    EXPECT_EQ(connection.Execute("SELECT repeat('x', $1::integer)", {std::to_string(100000 + i)})
                  .Value(0, 0, "repeat()")
                  .size(),
              static_cast<std::size_t>(100000 + i));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kStatements * 2 * 25ms);
  EXPECT_EQ(relay.RoundTrips() - before, kStatements);
}

}  // namespace
}  // namespace velkor
