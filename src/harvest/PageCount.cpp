#include "PageCount.h"

#include "Failure.h"
#include "SalesValue.h"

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
