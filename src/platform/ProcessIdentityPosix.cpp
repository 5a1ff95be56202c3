#include <unistd.h>

#include "platform/ProcessIdentity.h"

namespace velkor {

std::string MachineName() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

std::int64_t ProcessNumber() {
  return getpid();
}

}  // namespace velkor
