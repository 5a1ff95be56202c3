#pragma once

#include <optional>
#include <string>

#include "net/FetchFailure.h"
#include "net/PageFetcher.h"
#include "platform/Utf.h"

namespace velkor {

// Names under ".test" are this machine; no other name resolves, and none
// ever reaches a DNS server.
inline std::optional<std::string> ResolveTestNames(const std::string& host) {
  if (host.ends_with(".test"))
    return "127.0.0.1";
  return std::nullopt;
}

inline FetcherSettings TestSettings() {
  FetcherSettings settings;
  settings.Resolver = ResolveTestNames;
  return settings;
}

inline std::u16string Utf16(std::string_view text) {
  return FromUtf8(text);
}

// The failure that a Get raises; fails the test when it returns instead.
inline FetchFailure FailureOf(PageFetcher& fetcher, std::string_view url) {
  try {
    const std::u16string text = fetcher.Get(Utf16(url));
    throw std::runtime_error("Get returned \"" + ToUtf8(text) + "\" instead of failing");
  } catch (const FetchFailure& failure) {
    return failure;
  }
}

}  // namespace velkor
