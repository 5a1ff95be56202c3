#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ProcessIdentity.h"

namespace velkor {

long ThisProcessId() {
  return static_cast<long>(::getpid());
}

bool ProcessExists(long id) {
  // Another user's process is there all the same, though no signal may reach it.
  return id > 0 && (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
}

}  // namespace velkor
