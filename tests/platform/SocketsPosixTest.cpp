#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Sockets.h"

namespace velkor {
namespace {

TEST(OpenUninheritedSocket, OpensASocketClosedOnExecOrSaysItCannot) {
  const SocketHandle socket = OpenUninheritedSocket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(socket, kNoSocket);
  const int descriptor = static_cast<int>(socket);
  EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0);
  int type = 0;
  socklen_t size = sizeof type;
  ASSERT_EQ(getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size), 0);
  EXPECT_EQ(type, SOCK_STREAM);
  close(descriptor);
  EXPECT_EQ(OpenUninheritedSocket(-1, SOCK_STREAM, 0), kNoSocket);
}

TEST(WinSockNumber, MapsErrnoToItsTwinAndKeepsTheRest) {
  EXPECT_EQ(WinSockNumber(ECONNREFUSED), 10061);
  EXPECT_EQ(WinSockNumber(ETIMEDOUT), 10060);
  EXPECT_EQ(WinSockNumber(EPIPE), 10054) << "a write to a reset connection";
  EXPECT_EQ(WinSockNumber(ENOENT), ENOENT);
  EXPECT_EQ(WinSockNumber(0), 0);
}

}  // namespace
}  // namespace velkor
