/*
 * Opens ICU converters whose callback turns undecodable bytes into U+FFFD, so malformed input does
 * not stop a conversion.
 */
#include "platform/IcuConverter.h"

#include <unicode/ucnv_cb.h>

namespace velkor {

namespace {

void WriteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                               UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR)
    return;
  // On entry error holds the failure that led here; unless it is cleared, ICU would stop the
  // conversion at these bytes.
  static constexpr UChar kReplacement = 0xFFFD;
  *error = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

}  // namespace

IcuConverter OpenIcuConverter(const char* name, UErrorCode& error) {
  IcuConverter converter(ucnv_open(name, &error));
  if (U_FAILURE(error))
    return nullptr;
  ucnv_setToUCallBack(converter.get(), WriteReplacementCharacter, nullptr, nullptr, nullptr,
                      &error);
  return U_SUCCESS(error) ? std::move(converter) : nullptr;
}

}  // namespace velkor
