#pragma once

#include <string>

#include "platform/Sockets.h"

namespace velkor {

// WinSock error numbers that the fetcher's failure messages carry; the
// system's socket errors become them through WinSockNumber.
inline constexpr int kWsaConnectionReset = 10054;
inline constexpr int kWsaHostNotFound = 11001;

// "Socket Error # ", the number, CR LF and the number's text (empty for a
// number outside the table).
std::u16string SocketErrorMessage(int winSockNumber);

}  // namespace velkor
