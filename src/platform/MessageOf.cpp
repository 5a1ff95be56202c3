/*
 * Picks a failure's text by its runtime type, so callers can catch plain std::exception.
 */
#include "platform/MessageOf.h"

#include "platform/Failure.h"
#include "platform/Utf.h"

namespace velkor {

std::u16string MessageOf(const std::exception& failure) {
  if (const auto* known = dynamic_cast<const Failure*>(&failure))
    return known->Message();
  return FromUtf8(failure.what());
}

}  // namespace velkor
