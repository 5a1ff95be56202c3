/*
 * Names the single font family used for Chinese text here.
 */
#include "platform/DesktopFonts.h"

namespace velkor {

std::vector<std::u16string> ChineseUiFontFamilies() {
  return {u"WenQuanYi Micro Hei"};
}

}  // namespace velkor
