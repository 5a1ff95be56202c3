#include <gtest/gtest.h>

#include <stdexcept>

#include "app/ServedWait.h"

namespace velkor {
namespace {

using namespace std::chrono_literals;

// The messages are served at least every quarter of a second, and a stop ends
// the wait at the next turn.
TEST(ServedWait, ServesWhileItWaitsAndEndsOnAStop) {
  int served = 0;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(ServedWait(
      600ms, [&] { ++served; }, [] { return false; }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 600ms);
  EXPECT_GE(served, 3);

  served = 0;
  EXPECT_FALSE(ServedWait(
      60s, [&] { ++served; }, [&] { return served == 2; }));
  EXPECT_EQ(served, 2);
  EXPECT_THROW(ServedWait(
                   60s, [] { throw std::runtime_error("stop signal"); }, [] { return false; }),
               std::runtime_error);
}

TEST(SecondsText, ShowsWholeSecondsAndThousandths) {
  EXPECT_EQ(SecondsText(15s), u"15");
  EXPECT_EQ(SecondsText(0ms), u"0");
  EXPECT_EQ(SecondsText(250ms), u"0.25");
  EXPECT_EQ(SecondsText(1005ms), u"1.005");
  EXPECT_EQ(SecondsText(120s), u"120");
}

}  // namespace
}  // namespace velkor
