#pragma once

#include <unicode/ucnv.h>

#include <memory>

namespace velkor {

struct IcuConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// An ICU converter, closed when dropped.
using IcuConverter = std::unique_ptr<UConverter, IcuConverterCloser>;

// ICU's converter of that name, decoding every byte sequence that the character
// set does not define as U+FFFD (several ICU converters would write U+001A).
// Empty, with error set, when ICU cannot open it.
IcuConverter OpenIcuConverter(const char* name, UErrorCode& error);

}  // namespace velkor
