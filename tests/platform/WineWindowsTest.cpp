#include <gtest/gtest.h>

#include "platform/Wine.h"

namespace velkor {
namespace {

// The Windows build's tests always run under Wine here, and the window picks
// its font engine by this answer.
TEST(RunsUnderWine, KnowsWineByItsNtdll) {
  EXPECT_TRUE(RunsUnderWine());
}

}  // namespace
}  // namespace velkor
