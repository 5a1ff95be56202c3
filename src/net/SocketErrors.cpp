#include "net/SocketErrors.h"

#include <cerrno>
#include <string_view>

#include "platform/AsciiText.h"

namespace velkor {

namespace {

struct SocketError {
  int Number;
  int SystemErrno;
  std::u16string_view Text;
};

constexpr SocketError kSocketErrors[] = {
    {10004, EINTR, u"Interrupted system call."},
    {10009, EBADF, u"Bad file number."},
    {10013, EACCES, u"Access denied."},
    {10014, EFAULT, u"Bad address."},
    {10022, EINVAL, u"Invalid argument."},
    {10024, EMFILE, u"Too many open files."},
    {10035, EWOULDBLOCK, u"Operation would block."},
    {10036, EINPROGRESS, u"Operation now in progress."},
    {10037, EALREADY, u"Operation already in progress."},
    {10038, ENOTSOCK, u"Socket operation on non-socket."},
    {10039, EDESTADDRREQ, u"Destination address required."},
    {10040, EMSGSIZE, u"Message too long."},
    {10041, EPROTOTYPE, u"Protocol wrong type for socket."},
    {10042, ENOPROTOOPT, u"Bad protocol option."},
    {10043, EPROTONOSUPPORT, u"Protocol not supported."},
    {10044, ESOCKTNOSUPPORT, u"Socket type not supported."},
    {10045, EOPNOTSUPP, u"Operation not supported on socket."},
    {10046, EPFNOSUPPORT, u"Protocol family not supported."},
    {10047, EAFNOSUPPORT, u"Address family not supported by protocol family."},
    {10048, EADDRINUSE, u"Address already in use."},
    {10049, EADDRNOTAVAIL, u"Cannot assign requested address."},
    {10050, ENETDOWN, u"Network is down."},
    {10051, ENETUNREACH, u"Network is unreachable."},
    {10052, ENETRESET, u"Net dropped connection or reset."},
    {10053, ECONNABORTED, u"Software caused connection abort."},
    {10054, ECONNRESET, u"Connection reset by peer."},
    {10055, ENOBUFS, u"No buffer space available."},
    {10056, EISCONN, u"Socket is already connected."},
    {10057, ENOTCONN, u"Socket is not connected."},
    {10058, ESHUTDOWN, u"Cannot send or receive after socket is closed."},
    {10059, ETOOMANYREFS, u"Too many references, cannot splice."},
    {10060, ETIMEDOUT, u"Connection timed out."},
    {10061, ECONNREFUSED, u"Connection refused."},
    {10062, ELOOP, u"Too many levels of symbolic links."},
    {10063, ENAMETOOLONG, u"File name too long."},
    {10064, EHOSTDOWN, u"Host is down."},
    {10065, EHOSTUNREACH, u"No route to host."},
    {10066, ENOTEMPTY, u"Directory not empty."},
    {11001, 0, u"Host not found."},
    {11002, 0, u"Non-authoritative host not found."},
};

}  // namespace

int WinSockNumber(int systemErrno) {
  // Writing to a connection that the peer has reset fails with EPIPE; the
  // message calls it a reset, as it is.
  if (systemErrno == EPIPE)
    return kWsaConnectionReset;
  for (const SocketError& error : kSocketErrors) {
    if (error.SystemErrno == systemErrno && systemErrno != 0)
      return error.Number;
  }
  return systemErrno;
}

std::u16string SocketErrorMessage(int winSockNumber) {
  std::u16string message = u"Socket Error # " + DecimalText(winSockNumber) + u"\r\n";
  for (const SocketError& error : kSocketErrors) {
    if (error.Number == winSockNumber)
      message += error.Text;
  }
  return message;
}

}  // namespace velkor
