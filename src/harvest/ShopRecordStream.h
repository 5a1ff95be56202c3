#pragma once

#include <functional>

#include "harvest/ShopRecord.h"

namespace velkor {

// Rows handed one at a time, in order, to `take`, for more rows than are worth
// holding at once; whatever `take` throws passes through.
using TakeShopRecord = std::function<void(const ShopRecord& row)>;
using ShopRecordStream = std::function<void(const TakeShopRecord& take)>;

}  // namespace velkor
