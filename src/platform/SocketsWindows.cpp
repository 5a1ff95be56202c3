/*
 * Does the socket work through Winsock's wide-character calls, widening the text on the way in and
 * narrowing it on the way out. The functions that call Winsock run StartSockets first, so callers
 * need no set-up of their own.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cwchar>
#include <mutex>
#include <string>

#include "platform/Sockets.h"

namespace velkor {

void StartSockets() {
  static std::once_flag started;
  // Threads that arrive together wait here until the first has finished WSAStartup, so none goes
  // on too early.
  std::call_once(started, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

bool IsIpAddressText(IpFamily family, const std::string& text) {
  StartSockets();
  const std::wstring wide(text.begin(), text.end());
  unsigned char address[sizeof(IN6_ADDR)];
  return InetPtonW(family == IpFamily::V4 ? AF_INET : AF_INET6, wide.c_str(), address) == 1;
}

// The host is ASCII (an IDN is punycode by now), so widening it is exact.
HostLookup FirstIpv4AddressOf(const std::string& host) {
  StartSockets();
  const std::wstring wide(host.begin(), host.end());
  ADDRINFOW hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* found = nullptr;
  // Only WSATRY_AGAIN is marked as worth another try.
  if (const int error = GetAddrInfoW(wide.c_str(), nullptr, &hints, &found); error != 0)
    return {std::nullopt, error == WSATRY_AGAIN};
  if (found == nullptr)
    return {};
  wchar_t text[INET_ADDRSTRLEN] = {};
  auto* address = reinterpret_cast<SOCKADDR_IN*>(found->ai_addr);
  const bool converted = InetNtopW(AF_INET, &address->sin_addr, text, INET_ADDRSTRLEN) != nullptr;
  // The address has been converted into `text` by now, so nothing points into the list any more.
  FreeAddrInfoW(found);
  if (!converted)
    return {};
  // Dotted text holds only digits and dots, so narrowing it loses nothing.
  return {std::string(text, text + wcslen(text))};
}

SocketHandle OpenUninheritedSocket(int family, int type, int protocol) {
  StartSockets();
  // Overlapped, as socket() makes it, which libcurl expects.
  const SOCKET made = WSASocketW(family, type, protocol, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  // Winsock's failure value is turned into kNoSocket explicitly, as SOCKET is an unsigned type.
  return made == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(made);
}

// libcurl reports WSAGetLastError's numbers here already.
int WinSockNumber(int systemError) {
  return systemError;
}

}  // namespace velkor
