#include <gtest/gtest.h>
#include <winsock2.h>

#include "net/SocketErrors.h"
#include "platform/Sockets.h"

namespace velkor {
namespace {

// libcurl reports Winsock's own numbers there.
TEST(SocketErrorMessage, NamesWinSocksOwnNumberUnchanged) {
  EXPECT_EQ(SocketErrorMessage(WinSockNumber(WSAECONNREFUSED)),
            u"Socket Error # 10061\r\nConnection refused.");
  EXPECT_EQ(SocketErrorMessage(WinSockNumber(WSAECONNRESET)),
            u"Socket Error # 10054\r\nConnection reset by peer.");
  EXPECT_EQ(SocketErrorMessage(WinSockNumber(WSAETIMEDOUT)),
            u"Socket Error # 10060\r\nConnection timed out.");
}

}  // namespace
}  // namespace velkor
