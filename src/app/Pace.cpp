/*
 * Raises, halves or keeps the last pause, then clears the throttled flag, so several busy
 * responses within one entry double it once.
 */
#include "app/Pace.h"

#include <algorithm>

namespace velkor {

std::chrono::milliseconds Pace::AfterEntry(std::chrono::milliseconds fixed) {
  current_ = std::max(current_, fixed);
  if (throttled_) {
    // The outer max lets a fixed pause longer than most_ stand.
    current_ = std::max(std::min(current_ * 2, most_), fixed);
    calm_ = 0;
  } else if (++calm_ >= calmEntries_) {
    current_ = std::max(current_ / 2, fixed);
    calm_ = 0;
  }
  throttled_ = false;
  return current_;
}

}  // namespace velkor
