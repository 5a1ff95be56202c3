#include <langinfo.h>

#include "platform/AnsiCodePage.h"
#include "platform/Failure.h"

namespace velkor {

const AnsiCodePage& AnsiCodePage::System() {
  static const AnsiCodePage page = [] {
    const std::string codeset = nl_langinfo(CODESET);
    if (!codeset.empty()) {
      try {
        AnsiCodePage locale(codeset);
        if (!locale.IsPlainAscii())
          return locale;
      } catch (const Failure&) {
        // A codeset ICU does not know: the program still has to run.
      }
    }
    return AnsiCodePage("UTF-8");
  }();
  return page;
}

}  // namespace velkor
