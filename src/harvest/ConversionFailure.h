#pragma once

#include <string_view>

#include "platform/Failure.h"

namespace velkor {

// A text that is not a valid integer.
class ConversionFailure : public Failure {
 public:
  explicit ConversionFailure(std::u16string_view text);
};

}  // namespace velkor
