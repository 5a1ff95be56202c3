#include "support/TestSocket.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <stdexcept>

#include "platform/Sockets.h"

namespace velkor::test {

#ifdef _WIN32
namespace {

SOCKET Native(TestSocket socket) {
  return static_cast<SOCKET>(socket);
}

}  // namespace

TestSocket OpenTcpSocket(bool blocking) {
  StartSockets();
  const SOCKET made = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (made == INVALID_SOCKET)
    return kNoTestSocket;
  u_long nonBlocking = blocking ? 0 : 1;
  ioctlsocket(made, FIONBIO, &nonBlocking);
  return static_cast<TestSocket>(made);
}

TestSocket AcceptConnection(TestSocket listener) {
  const SOCKET accepted = accept(Native(listener), nullptr, nullptr);
  if (accepted == INVALID_SOCKET)
    return kNoTestSocket;
  // Winsock has no MSG_DONTWAIT: the connection itself does not block.
  u_long nonBlocking = 1;
  ioctlsocket(accepted, FIONBIO, &nonBlocking);
  SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
  return static_cast<TestSocket>(accepted);
}

void CloseTestSocket(TestSocket socket) {
  closesocket(Native(socket));
}

long SendNow(TestSocket socket, const char* bytes, std::size_t size) {
  return send(Native(socket), bytes, static_cast<int>(size), 0);
}

long Receive(TestSocket socket, char* buffer, std::size_t size) {
  for (;;) {
    const int got = recv(Native(socket), buffer, static_cast<int>(size), 0);
    if (got >= 0 || WSAGetLastError() != WSAEWOULDBLOCK)
      return got;
    // Not blocking: wait for the bytes as a blocking receive would.
    SocketWait wait = WaitFor(socket, POLLIN);
    WSAPoll(&wait, 1, -1);
  }
}

bool RetryLater() {
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

int WaitForSockets(SocketWait* waits, std::size_t count, int timeoutMilliseconds) {
  return WSAPoll(waits, static_cast<ULONG>(count), timeoutMilliseconds);
}

#else

TestSocket OpenTcpSocket(bool blocking) {
  return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
}

TestSocket AcceptConnection(TestSocket listener) {
  return accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
}

void CloseTestSocket(TestSocket socket) {
  close(static_cast<int>(socket));
}

long SendNow(TestSocket socket, const char* bytes, std::size_t size) {
  return send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

long Receive(TestSocket socket, char* buffer, std::size_t size) {
  return recv(static_cast<int>(socket), buffer, size, 0);
}

bool RetryLater() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

int WaitForSockets(SocketWait* waits, std::size_t count, int timeoutMilliseconds) {
  return poll(waits, count, timeoutMilliseconds);
}

#endif

int ListenOnLoopback(TestSocket socket, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
#ifndef _WIN32
  // A fixed port can be taken again at once after the last server on it ended.
  const int reuse = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
#endif
  const auto native = static_cast<decltype(SocketWait{}.fd)>(socket);
  if (bind(native, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(native, 16) != 0 ||
      getsockname(native, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

void ResetTestSocket(TestSocket socket) {
  const linger abortive{1, 0};
  setsockopt(static_cast<decltype(SocketWait{}.fd)>(socket), SOL_SOCKET, SO_LINGER,
             reinterpret_cast<const char*>(&abortive), sizeof abortive);
  CloseTestSocket(socket);
}

void MakeSocketPair(TestSocket pair[2]) {
  const TestSocket listener = OpenTcpSocket(true);
  const int port = ListenOnLoopback(listener, 0);
  pair[1] = OpenTcpSocket(true);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const auto native = static_cast<decltype(SocketWait{}.fd)>(pair[1]);
  if (port == 0 || connect(native, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot connect a pair of sockets");
  pair[0] = AcceptConnection(listener);
  CloseTestSocket(listener);
  if (pair[0] == kNoTestSocket)
    throw std::runtime_error("cannot accept a pair of sockets");
}

SocketWait WaitFor(TestSocket socket, short events) {
  return {static_cast<decltype(SocketWait{}.fd)>(socket), events, 0};
}

}  // namespace velkor::test
