/*
 * Builds the failure's message by quoting the rejected text: 12a gives "'12a' is not a valid
 * integer value".
 */
#include "harvest/ConversionFailure.h"

namespace velkor {

namespace {

std::u16string NotAnIntegerMessage(std::u16string_view text) {
  std::u16string message = u"'";
  message += text;
  message += u"' is not a valid integer value";
  return message;
}

}  // namespace

ConversionFailure::ConversionFailure(std::u16string_view text)
    : Failure(NotAnIntegerMessage(text)) {}

}  // namespace velkor
