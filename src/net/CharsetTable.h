#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace velkor {

// One character set of the IANA registry.
struct Charset {
  std::size_t Index;                        // its place in the registry
  std::span<const std::string_view> Names;  // the registry's name first, then its aliases
  // The encoding that browsers read the name looked up as (WHATWG Encoding Standard); empty
  // when they know no such label, and for a character set taken by its index.
  std::string_view BrowserEncoding;
};

// The character set that bears this name or alias, compared without regard to ASCII case.
std::optional<Charset> FindCharset(std::string_view name);

// Every character set of the registry, in the registry's order.
std::size_t CharsetCount();
Charset CharsetAt(std::size_t index);

}  // namespace velkor
