#pragma once

namespace velkor {

// Which value a shop must have to become a row.
enum class ContactPriority { WangwangFirst, PhoneFirst };

}  // namespace velkor
