#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace velkor::test {

// A socket of the tests' own servers and clients on 127.0.0.1: a descriptor on
// Linux, a SOCKET on Windows, where these calls are Winsock's.
using TestSocket = std::intptr_t;
inline constexpr TestSocket kNoTestSocket = -1;

#ifdef _WIN32
using SocketWait = WSAPOLLFD;
#else
using SocketWait = pollfd;
#endif

// A TCP socket that started programs do not inherit; not blocking if asked.
TestSocket OpenTcpSocket(bool blocking);
// Binds to 127.0.0.1:port (0 for a free one), listens, and gives the port;
// 0 when the system refuses.
int ListenOnLoopback(TestSocket socket, int port);
// A connection taken from a listener, or kNoTestSocket.
TestSocket AcceptConnection(TestSocket listener);
void CloseTestSocket(TestSocket socket);
// Closes with a reset (RST) instead of an orderly end.
void ResetTestSocket(TestSocket socket);

// Sends what the socket takes now, never blocking and never raising SIGPIPE:
// the count, or -1 (RetryLater says whether to wait and try again).
long SendNow(TestSocket socket, const char* bytes, std::size_t size);
long Receive(TestSocket socket, char* buffer, std::size_t size);
bool RetryLater();

// Two connected sockets: a write to the second makes the first readable.
void MakeSocketPair(TestSocket pair[2]);

SocketWait WaitFor(TestSocket socket, short events);
// poll(2) or WSAPoll: the count of ready sockets, -1 on an interruption.
int WaitForSockets(SocketWait* waits, std::size_t count, int timeoutMilliseconds);

}  // namespace velkor::test
