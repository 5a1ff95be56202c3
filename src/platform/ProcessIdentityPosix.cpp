/*
 * Answers from gethostname and getpid, with the host name kept null-terminated even if cut.
 */
#include <unistd.h>

#include "platform/ProcessIdentity.h"

namespace velkor {

std::string MachineName() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

long ThisProcessId() {
  return static_cast<long>(::getpid());
}

}  // namespace velkor
