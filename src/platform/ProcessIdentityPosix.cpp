#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

bool ProcessExists(long id) {
  // Another user's process is there all the same, though no signal may reach it.
  return id > 0 && (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
}

}  // namespace velkor
