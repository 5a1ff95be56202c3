#pragma once

#include <string>

namespace velkor {

// The marketplace the program talks to. The program uses the values compiled in;
// tests and the stand-in marketplace hand in their own.
struct MarketSettings {
  std::u16string SearchEndpoint;  // scheme and host, no trailing "/"
  std::u16string MarketDomain;    // ends a seller link in a results page
};

const MarketSettings& CompiledMarketSettings();

}  // namespace velkor
