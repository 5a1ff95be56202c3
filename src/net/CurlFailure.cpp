#include "net/CurlFailure.h"

#include "net/SocketErrors.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

bool IsTlsFailure(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return true;
    default:
      return false;
  }
}

// libcurl refuses a header line over its own limit (about 100 KB) as out of
// memory, and heads that grow too large in all (about 300 KB) with its own
// text, before the line reaches us.
bool IsOverlongHead(CURLcode code, std::string_view errorText, bool inHead) {
  return inHead &&
         (code == CURLE_OUT_OF_MEMORY ||
          (code == CURLE_RECV_ERROR && errorText.starts_with("Too large response headers")));
}

// Whether the failure is told by its socket error.
bool IsSocketError(CURLcode code, long osErrno, std::string_view errorText, bool inHead) {
  return !IsClosedEarly(code) && code != CURLE_OPERATION_TIMEDOUT && !IsTlsFailure(code) &&
         !IsOverlongHead(code, errorText, inHead) && osErrno != 0;
}

}  // namespace

bool IsClosedEarly(CURLcode code) {
  return code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE;
}

bool CurlFailurePasses(CURLcode code, long osErrno, std::string_view errorText, bool inHead) {
  if (!IsSocketError(code, osErrno, errorText, inHead))
    return false;
  const int number = WinSockNumber(static_cast<int>(osErrno));
  return number == kWsaConnectionRefused || number == kWsaConnectionReset;
}

std::u16string CurlFailureMessage(CURLcode code, long osErrno, std::string_view errorText,
                                  bool inHead) {
  if (IsClosedEarly(code))
    return std::u16string(kClosedGracefully);
  if (code == CURLE_OPERATION_TIMEDOUT)
    return u"Connect timed out.";
  if (IsTlsFailure(code))
    return u"Error connecting with SSL.\r\n" + FromUtf8(errorText);
  if (IsOverlongHead(code, errorText, inHead))
    return std::u16string(kMaxLineLengthExceeded);
  if (IsSocketError(code, osErrno, errorText, inHead))
    return SocketErrorMessage(WinSockNumber(static_cast<int>(osErrno)));
  return FromUtf8(errorText.empty() ? curl_easy_strerror(code) : errorText);
}

}  // namespace velkor
