// The Windows half of the comparison that the Linux build's
// WindowsWindowHarvestTest makes: run under Wine, it harvests the stand-in
// marketplace that the Linux test serves (VELKOR_STAND_IN, its endpoint) in the
// real window and leaves the files in VELKOR_OUTPUT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WindowHarvest.h"
#include "platform/PathText.h"
#include "platform/Utf.h"

namespace velkor::test {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  EXPECT_NE(value, nullptr) << name << " is not set";
  return value == nullptr ? std::string() : value;
}

class WindowHarvestProgram : public WindowTest {
 protected:
  WindowHarvestProgram()
      : WindowTest(MarketSettings{FromUtf8(Environment("VELKOR_STAND_IN")), u"taobao.com"}) {}
};

TEST_F(WindowHarvestProgram, HarvestsAndExports) {
  HarvestAndExport(form_, *desktop_, PathFromUtf16(FromUtf8(Environment("VELKOR_OUTPUT"))));
}

}  // namespace
}  // namespace velkor::test
