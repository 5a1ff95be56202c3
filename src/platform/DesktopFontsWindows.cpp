#include "platform/DesktopFonts.h"

namespace velkor {

// Microsoft YaHei UI from Windows 8 on; SimSun on every Chinese Windows.
std::vector<std::u16string> ChineseUiFontFamilies() {
  return {u"Microsoft YaHei UI", u"SimSun"};
}

}  // namespace velkor
