#pragma once

#include <string>
#include <vector>

#include "platform/Utf.h"
#include "support/StandInMarketplace.h"

// Set where these tests run the Windows build's velkor-harvest.exe under
// Wine (windows_cli_tests), which some of them cannot show there.
#ifndef VELKOR_HARVEST_UNDER_WINE
#define VELKOR_HARVEST_UNDER_WINE false
#endif

namespace velkor::test {

inline constexpr bool kHarvestUnderWine = VELKOR_HARVEST_UNDER_WINE;

// velkor-harvest searching the stand-in marketplace, the arguments after.
inline std::vector<std::string> HarvestCommand(const StandInMarketplace& marketplace,
                                               const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {VELKOR_HARVEST, "--search-endpoint",
                                      ToUtf8(marketplace.SearchEndpoint())};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace velkor::test
