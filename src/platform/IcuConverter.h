#pragma once

#include <unicode/ucnv.h>

#include <cstddef>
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

// Runs one ICU conversion call, convert(target, targetEnd, error), which writes from
// out[written] on and returns the end of what it wrote, again and again while ICU reports
// that it ran out of room, growing out each time. Leaves written at the end of the output
// and returns ICU's last error, which is never U_BUFFER_OVERFLOW_ERROR.
template <typename Out, typename Convert>
UErrorCode ConvertGrowing(Out& out, std::size_t& written, Convert convert) {
  for (;;) {
    UErrorCode error = U_ZERO_ERROR;
    written = static_cast<std::size_t>(
        convert(out.data() + written, out.data() + out.size(), error) - out.data());
    if (error != U_BUFFER_OVERFLOW_ERROR)
      return error;
    out.resize(out.size() * 2 + 16);
  }
}

}  // namespace velkor
