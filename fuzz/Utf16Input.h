#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velkor::fuzz {

// The fuzzer's bytes as UTF-16 code units, little-endian, so that every unit
// value (NUL, lone surrogates) can occur; an odd last byte is dropped.
inline std::u16string Utf16Input(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return text;
}

// Stops the fuzzer on a broken invariant, naming it.
inline void Require(bool holds, const char* invariant) {
  if (!holds) {
    std::fprintf(stderr, "broken invariant: %s\n", invariant);
    __builtin_trap();
  }
}

}  // namespace velkor::fuzz
