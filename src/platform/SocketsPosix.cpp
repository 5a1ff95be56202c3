/*
 * Parses addresses, looks up host names and opens sockets with the POSIX calls, and translates
 * errno values into WinSock numbers, so that callers can use one numbering on both systems.
 * Nothing is kept between calls.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/Sockets.h"

namespace velkor {

namespace {

struct WinSockTwin {
  int SystemErrno;
  int Number;
};

// Searched in order by WinSockNumber, which returns the number of the first match: ECONNREFUSED
// gives 10061.
constexpr WinSockTwin kWinSockTwins[] = {
    {EINTR, 10004},           {EBADF, 10009},        {EACCES, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},       {EMFILE, 10024},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},  {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {ENOBUFS, 10055},
    {EISCONN, 10056},         {ENOTCONN, 10057},     {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},
    {ELOOP, 10062},           {ENAMETOOLONG, 10063}, {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},
};

constexpr int kConnectionReset = 10054;

}  // namespace

void StartSockets() {}

bool IsIpAddressText(IpFamily family, const std::string& text) {
  // Sized for IPv6, the larger of the two, so either family fits. The parsed bytes are not used;
  // only the verdict matters.
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(family == IpFamily::V4 ? AF_INET : AF_INET6, text.c_str(), address) == 1;
}

HostLookup FirstIpv4AddressOf(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int resolved = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  // Only EAI_AGAIN sets TryAgain; other failures read as not found.
  if (resolved != 0 || found == nullptr)
    return {std::nullopt, resolved == EAI_AGAIN};
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // The text is written to the local buffer, so the list can be freed before the result is built.
  const bool converted = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  return {converted ? std::optional<std::string>(text) : std::nullopt, false};
}

SocketHandle OpenUninheritedSocket(int family, int type, int protocol) {
  // The flag takes effect as the socket is made, leaving no moment in which another thread's fork
  // and exec could inherit it. A failure returns -1, which is kNoSocket.
  return socket(family, type | SOCK_CLOEXEC, protocol);
}

int WinSockNumber(int systemError) {
  if (systemError == EPIPE)
    return kConnectionReset;
  for (const WinSockTwin& twin : kWinSockTwins) {
    // Zero, meaning no error, is never matched and comes back as 0.
    if (twin.SystemErrno == systemError && systemError != 0)
      return twin.Number;
  }
  return systemError;
}

}  // namespace velkor
