#include "ConversionFailure.h"

namespace velkor {

ConversionFailure::ConversionFailure(std::u16string_view text)
    : Failure(u"'" + std::u16string(text) + u"' is not a valid integer value") {}

}  // namespace velkor
