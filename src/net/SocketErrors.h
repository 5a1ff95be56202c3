#pragma once

#include <string>

#include "platform/Sockets.h"

namespace velkor {

// WinSock error numbers that the fetcher's failure messages carry; the
// system's socket errors become them through WinSockNumber.
inline constexpr int kWsaConnectionReset = 10054;
inline constexpr int kWsaConnectionRefused = 10061;
inline constexpr int kWsaHostNotFound = 11001;
// The name server could not answer for now.
inline constexpr int kWsaTryAgain = 11002;

// "Socket Error # ", the number, CR LF and the number's text (empty for a
// number outside the table).
std::u16string SocketErrorMessage(int winSockNumber);

}  // namespace velkor
