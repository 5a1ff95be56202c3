/*
 * Converts the message to UTF-8 at construction, so what() just returns a stored string.
 */
#include "platform/Failure.h"

#include "platform/Utf.h"

namespace velkor {

// message_ must stay declared before utf8_, which is converted from it.
Failure::Failure(std::u16string message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

}  // namespace velkor
