#include <gtest/gtest.h>
#include <winsock2.h>

#include "platform/Sockets.h"

namespace velkor {
namespace {

TEST(OpenUninheritedSocket, OpensASocketAStartedProgramDoesNotInheritOrSaysItCannot) {
  const SocketHandle socket = OpenUninheritedSocket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(socket, kNoSocket);
  const auto handle = static_cast<SOCKET>(socket);
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
  int type = 0;
  int size = sizeof type;
  ASSERT_EQ(getsockopt(handle, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size), 0);
  EXPECT_EQ(type, SOCK_STREAM);
  closesocket(handle);
  EXPECT_EQ(OpenUninheritedSocket(-1, SOCK_STREAM, 0), kNoSocket);
}

// libcurl reports Winsock's own numbers there.
TEST(WinSockNumber, IsTheNumberItself) {
  for (const int number : {WSAECONNREFUSED, WSAETIMEDOUT, WSAECONNRESET, 0, 2})
    EXPECT_EQ(WinSockNumber(number), number);
}

}  // namespace
}  // namespace velkor
