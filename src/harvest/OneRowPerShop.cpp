#include "harvest/OneRowPerShop.h"

namespace velkor {

bool OneRowPerShop::TakesShop(const EntryPlace&, const std::u16string& shopUrl) {
  return taken_.insert(shopUrl).second;
}

}  // namespace velkor
