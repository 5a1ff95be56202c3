#include "harvest/MarkerSearch.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace velkor {

namespace {

// Eight code units compared at once; the compiler maps this to SSE2 or NEON.
typedef std::uint16_t Units __attribute__((vector_size(16)));
constexpr std::size_t kUnitsPerStep = sizeof(Units) / sizeof(char16_t);
// From this length on, skipping ahead beats looking at every unit.
constexpr std::size_t kLongMarker = 32;

Units Load(const char16_t* at) {
  Units units;
  std::memcpy(&units, at, sizeof units);
  return units;
}

Units Repeat(char16_t unit) {
  return Units{} + static_cast<std::uint16_t>(unit);
}

template <class Mask>
bool Any(Mask mask) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

bool MarkerAt(const char16_t* at, std::u16string_view marker) {
  return std::memcmp(at, marker.data(), marker.size() * sizeof(char16_t)) == 0;
}

// Compares the marker's first and last unit with those of eight places at
// once and looks closer only where both agree.
std::size_t ScanEveryUnit(std::u16string_view text, std::u16string_view marker, std::size_t at) {
  const char16_t* units = text.data();
  const std::size_t lastStart = text.size() - marker.size();
  const std::size_t lastOffset = marker.size() - 1;
  const Units first = Repeat(marker.front());
  const Units last = Repeat(marker.back());
  for (; at + kUnitsPerStep - 1 <= lastStart; at += kUnitsPerStep) {
    const auto candidates = (Load(units + at) == first) & (Load(units + at + lastOffset) == last);
    if (!Any(candidates)) {
      continue;
    }
    for (std::size_t lane = 0; lane < kUnitsPerStep; ++lane) {
      if (candidates[lane] != 0 && MarkerAt(units + at + lane, marker)) {
        return at + lane;
      }
    }
  }
  for (; at <= lastStart; ++at) {
    if (units[at] == marker.front() && MarkerAt(units + at, marker)) {
      return at;
    }
  }
  return std::u16string_view::npos;
}

// Horspool's search: the unit under the window's end says how far the window
// may move. Units are told apart by their low byte only, which can shorten a
// move but never skips a match. Long markers move far in markup.
std::size_t SkipAhead(std::u16string_view text, std::u16string_view marker, std::size_t at) {
  std::array<std::size_t, 256> moves;
  moves.fill(marker.size());
  for (std::size_t i = 0; i + 1 < marker.size(); ++i) {
    moves[marker[i] & 0xFF] = marker.size() - 1 - i;
  }
  const char16_t* units = text.data();
  const std::size_t lastStart = text.size() - marker.size();
  const std::size_t lastOffset = marker.size() - 1;
  while (at <= lastStart) {
    const char16_t end = units[at + lastOffset];
    if (end == marker.back() && MarkerAt(units + at, marker)) {
      return at;
    }
    at += moves[end & 0xFF];
  }
  return std::u16string_view::npos;
}

}  // namespace

std::size_t FindMarker(std::u16string_view text, std::u16string_view marker, std::size_t from) {
  if (from > text.size()) {
    return std::u16string_view::npos;
  }
  if (marker.empty()) {
    return from;
  }
  if (marker.size() > text.size() - from) {
    return std::u16string_view::npos;
  }
  return marker.size() < kLongMarker ? ScanEveryUnit(text, marker, from)
                                     : SkipAhead(text, marker, from);
}

}  // namespace velkor
