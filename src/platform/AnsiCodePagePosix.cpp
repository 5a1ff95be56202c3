#include <langinfo.h>
#include <unicode/ucnv.h>

#include <cstring>

#include "platform/AnsiCodePage.h"
#include "platform/IcuConverter.h"

namespace velkor {

namespace {

bool IsPlainAsciiOrUnknown(const std::string& codeset) {
  UErrorCode error = U_ZERO_ERROR;
  const IcuConverter converter = OpenIcuConverter(codeset.c_str(), error);
  // A codeset ICU does not know: the program still has to run.
  return U_FAILURE(error) || std::strcmp(ucnv_getName(converter.get(), &error), "US-ASCII") == 0;
}

}  // namespace

const AnsiCodePage& AnsiCodePage::System() {
  static const AnsiCodePage page = [] {
    const std::string codeset = nl_langinfo(CODESET);
    return AnsiCodePage(codeset.empty() || IsPlainAsciiOrUnknown(codeset) ? "UTF-8" : codeset);
  }();
  return page;
}

}  // namespace velkor
