#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

// Makes the system's sockets ready for use before their first: Winsock is
// started once and stays up until the end. Nothing to do on POSIX. Every
// function here starts them itself.
void StartSockets();

enum class IpFamily { V4, V6 };

// Whether `text` is an address of the family in its standard text form: the
// dotted quad for IPv4 (no leading zeros or shortened forms), RFC 4291's
// forms for IPv6 without brackets or zone.
bool IsIpAddressText(IpFamily family, const std::string& text);

// What the system's resolver finds for an ASCII host name.
struct HostLookup {
  std::optional<std::string> Ipv4Address;  // the first, in dotted text; none when not found
  bool TryAgain = false;  // the name server could not answer for now (EAI_AGAIN, WSATRY_AGAIN)
};

HostLookup FirstIpv4AddressOf(const std::string& host);

// A socket as libcurl's socket callback returns it (curl_socket_t): a
// descriptor on POSIX, a SOCKET on Windows.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// A socket for libcurl's address (family, socket type and protocol as libcurl
// gives them) that a started program does not inherit; kNoSocket when the
// system refuses one.
SocketHandle OpenUninheritedSocket(int family, int type, int protocol);

// The WinSock number of a socket error as libcurl reports the system's
// (CURLINFO_OS_ERRNO): an errno value mapped to its WinSock twin on POSIX
// (EPIPE, a write to a reset connection, counts as a reset; an errno without
// a twin stays itself), the number itself on Windows.
int WinSockNumber(int systemError);

}  // namespace velkor
