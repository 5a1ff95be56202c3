/*
 * Builds the compiled-in settings on the first call and returns that same object afterwards.
 */
#include "harvest/MarketSettings.h"

#include "harvest/VelkorSettings.h"

namespace velkor {

const MarketSettings& CompiledMarketSettings() {
  static const MarketSettings settings{compiled::SearchEndpoint, compiled::MarketDomain};
  return settings;
}

}  // namespace velkor
