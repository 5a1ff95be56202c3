#include <windows.h>

#include <string>

#include "platform/SystemError.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

// "An operation is not supported on a directory" (winerror.h of Windows 8 on).
constexpr int kDirectoryNotSupported = 336;

}  // namespace

std::u16string SystemErrorText(int error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message;
  if (length > 0)
    message.assign(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  // The system ends its texts with a full stop and a line break.
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                              message.back() == u' ' || message.back() == u'.'))
    message.pop_back();
  if (message.empty())
    message = u"Error " + FromUtf8(std::to_string(static_cast<DWORD>(error)));
  return message;
}

int ErrorNumberOf(KnownError error) {
  switch (error) {
    case KnownError::IsAFolder:
      return kDirectoryNotSupported;
    case KnownError::TooLarge:
      return ERROR_FILE_TOO_LARGE;
  }
  return ERROR_INVALID_PARAMETER;
}

}  // namespace velkor
