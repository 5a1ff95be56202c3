#include <gtest/gtest.h>

#include <cerrno>

#include "net/SocketErrors.h"
#include "platform/Sockets.h"

namespace velkor {
namespace {

TEST(SocketErrorMessage, NamesTheSystemsErrorByItsWinSockTwin) {
  EXPECT_EQ(SocketErrorMessage(WinSockNumber(ECONNREFUSED)),
            u"Socket Error # 10061\r\nConnection refused.");
  EXPECT_EQ(SocketErrorMessage(WinSockNumber(ECONNRESET)),
            u"Socket Error # 10054\r\nConnection reset by peer.");
  EXPECT_EQ(SocketErrorMessage(WinSockNumber(EPIPE)),
            u"Socket Error # 10054\r\nConnection reset by peer.");
  EXPECT_EQ(SocketErrorMessage(WinSockNumber(ETIMEDOUT)),
            u"Socket Error # 10060\r\nConnection timed out.");
}

}  // namespace
}  // namespace velkor
