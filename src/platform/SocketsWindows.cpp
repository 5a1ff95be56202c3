#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/Sockets.h"

namespace velkor {

namespace {

// Winsock must be started once before its first use; it stays up until the end.
void StartWinsock() {
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

}  // namespace

bool IsIpAddressText(IpFamily family, const std::string& text) {
  StartWinsock();
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(family == IpFamily::V4 ? AF_INET : AF_INET6, text.c_str(), address) == 1;
}

std::optional<std::string> FirstIpv4AddressOf(const std::string& host) {
  StartWinsock();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool converted = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  return converted ? std::optional<std::string>(text) : std::nullopt;
}

SocketHandle OpenUninheritedSocket(int family, int type, int protocol) {
  StartWinsock();
  // Overlapped, as socket() makes it, which libcurl expects.
  const SOCKET made = WSASocketW(family, type, protocol, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return made == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(made);
}

// libcurl reports WSAGetLastError's numbers here already.
int WinSockNumber(int systemError) {
  return systemError;
}

}  // namespace velkor
