#include "net/PublicSuffix.h"

#include <libpsl.h>

#include <memory>
#include <string>

namespace velkor {

namespace {

struct FreeList {
  void operator()(psl_ctx_t* list) const { psl_free(list); }
};

// The newer of the list built into libpsl and the system's copy of it, which the
// distribution updates on its own.
const psl_ctx_t* SuffixList() {
  static const std::unique_ptr<psl_ctx_t, FreeList> latest(psl_latest(nullptr));
  return latest ? latest.get() : psl_builtin();
}

}  // namespace

bool IsPublicSuffix(std::u16string_view domain) {
  // Header texts hold one byte per character; the list is asked in those bytes.
  std::string bytes;
  for (char16_t unit : domain)
    bytes.push_back(static_cast<char>(unit));
  // Without any list libpsl calls every name a suffix, which keeps every cookie host-only.
  return psl_is_public_suffix2(SuffixList(), bytes.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) !=
         0;
}

}  // namespace velkor
