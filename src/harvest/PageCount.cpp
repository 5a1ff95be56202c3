/*
 * Reads a page count through SalesValue and turns a Failure, like a count below 1, into no value.
 */
#include "harvest/PageCount.h"

#include "harvest/SalesValue.h"
#include "platform/Failure.h"

namespace velkor {

std::optional<int> ReadPageCount(std::u16string_view text) {
  try {
    const int count = SalesValue(text);
    if (count >= 1) {
      return count;
    }
  } catch (const Failure&) {
  }
  return std::nullopt;
}

}  // namespace velkor
