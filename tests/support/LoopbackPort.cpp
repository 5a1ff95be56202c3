/*
 * Has the kernel pick a free port by listening on port 0, then releases it.
 */
#include "support/LoopbackPort.h"

#include "support/TestSocket.h"

namespace velkor::test {

int UnusedLoopbackPort() {
  const TestSocket probe = OpenTcpSocket(true);
  const int port = ListenOnLoopback(probe, 0);
  CloseTestSocket(probe);
  return port;
}

}  // namespace velkor::test
