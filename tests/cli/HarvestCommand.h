#pragma once

#include <string>
#include <vector>

#include "platform/Utf.h"
#include "support/StandInMarketplace.h"

namespace velkor::test {

// velkor-harvest searching the stand-in marketplace, the arguments after.
inline std::vector<std::string> HarvestCommand(const StandInMarketplace& marketplace,
                                               const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {VELKOR_HARVEST, "--search-endpoint",
                                      ToUtf8(marketplace.SearchEndpoint())};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace velkor::test
